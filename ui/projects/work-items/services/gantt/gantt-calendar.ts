// Calendar arithmetic of the Gantt chart. Every day step goes through the local
// calendar (year, month and day fields), never through a fixed count of
// milliseconds, so a day at a daylight-saving change lasts 23 or 25 hours and
// every bar, band and tick still starts at a local midnight.
export const dayMs = 86_400_000;
export const hourMs = 3_600_000;
export const weekDays = 7;

const dateOnly = /^(\d{4})-(\d{2})-(\d{2})$/;

// A "YYYY-MM-DD" text as its local midnight; null for anything else or a day
// the calendar does not have (2026-02-30).
export function parseCalendarDay(text: string | null | undefined): Date | null {
  if (typeof text !== "string") return null;
  const parts = dateOnly.exec(text.trim());
  if (!parts) return null;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  const date = new Date(year, month - 1, day);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) return null;
  return date;
}

export function formatCalendarDay(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

export function endOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate(), 23, 59, 59, 999);
}

// Whole days move the calendar day and keep the clock time; a fraction moves
// the clock by that share of 24 hours.
export function addDays(date: Date, days: number): Date {
  const whole = Math.trunc(days);
  const moved = new Date(date.getTime());
  moved.setDate(moved.getDate() + whole);
  const fraction = days - whole;
  return fraction === 0 ? moved : new Date(moved.getTime() + fraction * dayMs);
}

export function startOfWeek(date: Date): Date {
  const day = startOfDay(date);
  const sinceMonday = (day.getDay() + 6) % 7;
  return addDays(day, -sinceMonday);
}

// Calendar days from a's day to b's day, whatever the clocks say.
export function calendarDaysBetween(a: Date, b: Date): number {
  const utc = (d: Date) => Date.UTC(d.getFullYear(), d.getMonth(), d.getDate());
  return Math.round((utc(b) - utc(a)) / dayMs);
}

function clockShare(date: Date): number {
  const ms = ((date.getHours() * 60 + date.getMinutes()) * 60 + date.getSeconds()) * 1000 + date.getMilliseconds();
  return ms / dayMs;
}

// Length from a to b in calendar days: whole days between their dates plus the
// difference of their clock times, so a range across a DST change still
// counts its days whole.
export function spanInDays(a: Date, b: Date): number {
  return calendarDaysBetween(a, b) + clockShare(b) - clockShare(a);
}

// A point in "calendar day" units (days since the local 1970-01-01 plus the
// share of the clock), so centres and halves of day ranges can be computed as
// plain numbers and turned back into local dates.
export function toDayPosition(date: Date): number {
  return calendarDaysBetween(new Date(1970, 0, 1), date) + clockShare(date);
}

export function fromDayPosition(position: number): Date {
  const whole = Math.floor(position);
  const day = new Date(1970, 0, 1 + whole);
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 0, 0, 0, Math.floor((position - whole) * dayMs));
}

export const isWeekend = (date: Date) => date.getDay() === 0 || date.getDay() === 6;
