// How long ago a card's moment was, in the few words a card row has room for.
const minuteMs = 60_000;
const hourMs = 60 * minuteMs;
const dayMs = 24 * hourMs;

export function relativeTimeLabel(iso: string, now: Date | number = Date.now()): string {
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return "Recently";
  const nowMs = typeof now === "number" ? now : now.getTime();
  const age = Math.max(0, nowMs - at);
  if (age < minuteMs) return "Just now";
  if (age < hourMs) return `${Math.floor(age / minuteMs)}m ago`;
  if (age < dayMs) return `${Math.floor(age / hourMs)}h ago`;
  if (age < 2 * dayMs) return "Yesterday";
  if (age < 7 * dayMs) return `${Math.floor(age / dayMs)}d ago`;
  return new Date(at).toLocaleDateString(undefined, { month: "short", day: "numeric" });
}
