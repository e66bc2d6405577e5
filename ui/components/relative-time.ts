// "Updated ..." times of list entries and page headers: "just now" under 50 s,
// minutes, hours, then days up to two weeks, then the local date.

// Made once: a date formatted with options builds its formatter on every call,
// which a list of old notes pays for on every row it draws.
let localDate: Intl.DateTimeFormat | undefined;

export function relativeTime(iso: string, now = Date.now()): string {
  const time = Date.parse(iso);
  if (Number.isNaN(time)) return "";
  const seconds = Math.max(0, (now - time) / 1000);
  if (seconds < 50) return "just now";
  if (seconds < 3600) return `${Math.max(1, Math.round(seconds / 60))} min ago`;
  if (seconds < 86_400) return `${Math.round(seconds / 3600)} hr ago`;
  if (seconds < 14 * 86_400) return `${Math.round(seconds / 86_400)} days ago`;
  localDate ??= new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short", year: "numeric" });
  return localDate.format(time);
}
