import { describe, expect, it } from "vitest";
import { relativeTimeLabel } from "./relative-time";

const now = Date.parse("2026-03-10T12:00:00.000Z");
const ago = (ms: number) => new Date(now - ms).toISOString();
const minute = 60_000;
const hour = 60 * minute;
const day = 24 * hour;

describe("relativeTimeLabel", () => {
  it.each([
    ["an unparsable time", "soon", "Recently"],
    ["a time in the future", ago(-5 * minute), "Just now"],
    ["59 seconds", ago(59_000), "Just now"],
    ["5 minutes", ago(5 * minute), "5m ago"],
    ["90 minutes", ago(90 * minute), "1h ago"],
    ["23 hours 59 minutes", ago(day - minute), "23h ago"],
    ["30 hours", ago(30 * hour), "Yesterday"],
    ["3 days", ago(3 * day), "3d ago"],
    ["6 days 23 hours", ago(7 * day - hour), "6d ago"],
  ])("labels %s ago", (_name, iso, expected) => {
    expect(relativeTimeLabel(iso, now)).toBe(expected);
  });

  it("writes a short month and day from a week on", () => {
    const iso = ago(8 * day);
    expect(relativeTimeLabel(iso, now)).toBe(
      new Date(iso).toLocaleDateString(undefined, { month: "short", day: "numeric" }),
    );
    expect(relativeTimeLabel(iso, now)).not.toMatch(/ago|2026/);
  });
});
