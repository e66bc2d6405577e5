// Due and follow-up dates are stored "YYYY-MM-DD": calendar days of the user's
// zone. Read as UTC midnight they would be a day early west of UTC, so a
// date-only text is read as the local day it names; a full time keeps its
// instant and counts by its local day.
const day = 86_400_000;

export function localDayOf(text: string | null | undefined): Date | null {
  const trimmed = (text ?? "").trim();
  if (!trimmed) return null;
  const dateOnly = /^(\d{4})-(\d{2})-(\d{2})$/.exec(trimmed);
  if (dateOnly) {
    const date = new Date(Number(dateOnly[1]), Number(dateOnly[2]) - 1, Number(dateOnly[3]));
    return Number.isNaN(date.getTime()) ? null : date;
  }
  const time = new Date(trimmed);
  if (Number.isNaN(time.getTime())) return null;
  return new Date(time.getFullYear(), time.getMonth(), time.getDate());
}

const localMidnight = (now: Date) => new Date(now.getFullYear(), now.getMonth(), now.getDate());

// Whole days from today to the date (negative when it has passed); null for no date.
export const daysUntil = (text: string | null | undefined, now: Date = new Date()): number | null =>
  daysCounter(now)(text);

// daysUntil for many dates against one today: each distinct text is read
// once, since thousands of tasks share a few hundred dates.
export function daysCounter(now: Date = new Date()): (text: string | null | undefined) => number | null {
  const today = localMidnight(now).getTime();
  const known = new Map<string, number | null>();
  return (text) => {
    if (!text) return null;
    let days = known.get(text);
    if (days === undefined) {
      const date = localDayOf(text);
      days = date ? Math.round((date.getTime() - today) / day) : null;
      known.set(text, days);
    }
    return days;
  };
}

// The user's local calendar date as "YYYY-MM-DD".
export function localDateKey(now: Date = new Date()): string {
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

export const wholeDaysSince = (time: number, now: number) => Math.floor((now - time) / day);
