// Momentum days turn over at local midnight: the day key of a time is its
// local calendar date, and daily caps count from the local midnight that
// starts the day, written as an ISO UTC text so it compares with stored times.
const pad = (value: number, width = 2) => String(value).padStart(width, "0");

export function dayKey(time: Date | string): string {
  const date = typeof time === "string" ? new Date(time) : time;
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function localMidnight(time: Date | string): Date {
  const date = typeof time === "string" ? new Date(time) : time;
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

export function nextLocalMidnight(time: Date): Date {
  return new Date(time.getFullYear(), time.getMonth(), time.getDate() + 1);
}

export const hourMs = 3_600_000;
export const dayMs = 24 * hourMs;

export function timeOf(iso: string | null | undefined): number {
  if (typeof iso !== "string" || iso === "") return Number.NaN;
  return Date.parse(iso);
}
