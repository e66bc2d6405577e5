// Gantt window and axis maths in a zone with daylight-saving changes: Berlin
// moves its clocks on 2026-03-29 (23-hour day) and 2026-10-25 (25-hour day).
import { afterAll, describe, expect, it, vi } from "vitest";

const previousZone = vi.hoisted(() => {
  const previous = process.env.TZ;
  process.env.TZ = "Europe/Berlin";
  return previous;
});

import { ganttAxisOf, rangeCaption, timespanCaption } from "./gantt-axis";
import { weekendBandsOf } from "./gantt-bands";
import { addDays, calendarDaysBetween, formatCalendarDay, parseCalendarDay, spanInDays } from "./gantt-calendar";
import { dataRangeOf, ganttWindowOf, panOffsetAfter } from "./gantt-range";

afterAll(() => {
  if (previousZone === undefined) delete process.env.TZ;
  else process.env.TZ = previousZone;
});

const isMidnight = (d: Date) => d.getHours() === 0 && d.getMinutes() === 0 && d.getSeconds() === 0;

describe("gantt window", () => {
  it("runs in a zone with a DST change", () => {
    expect(new Date(2026, 2, 28).getTimezoneOffset()).toBe(-60);
    expect(new Date(2026, 2, 30).getTimezoneOffset()).toBe(-120);
  });

  it("lays out a 100-day schedule at zoom 1 (across the March change)", () => {
    const data = dataRangeOf(["2026-02-10", "2026-01-05", "2026-04-15"])!;
    expect(data.spanDays).toBe(100);
    const window = ganttWindowOf(data, 1, 0);
    expect(window.padded.paddingDays).toBe(45);
    expect(Math.round(window.padded.spanDays)).toBe(191);
    expect(window.span).toEqual({ minDays: 50, maxDays: 191, days: 144 });
    expect(isMidnight(window.start)).toBe(true);
    expect(window.end.getHours()).toBe(23);
    const axis = ganttAxisOf(window, { showWeekday: true, showYear: false });
    expect(axis.kind).toBe("month");
    expect(axis.groupLabel).toBe("Months");
    expect(axis.stepHours).toBe(24 * 14);
    expect(axis.subTicks.length).toBeLessThanOrEqual(14);
    expect(axis.intervalLabel).toBe("2 weeks between ticks");
    expect(axis.groups.map((g) => g.label)).toContain("Mar 2026");
    // Weekly ticks after the change still fall on local midnights.
    expect(axis.subTicks.slice(1).every((tick) => isMidnight(new Date(tick.time)))).toBe(true);
  });

  it("gives a same-day task a one-day span, two days of padding and three visible days at zoom 1.5", () => {
    const data = dataRangeOf(["2026-03-29", "2026-03-29"])!;
    expect(formatCalendarDay(data.latest)).toBe("2026-03-30");
    expect(data.spanDays).toBe(1);
    const window = ganttWindowOf(data, 1.5, 0);
    expect(window.padded.paddingDays).toBe(2);
    expect(window.span.days).toBe(3);
    expect(formatCalendarDay(window.padded.start)).toBe("2026-03-27");
    expect(formatCalendarDay(window.padded.end)).toBe("2026-04-01");
    // The padded range holds six whole calendar days although one has 23 hours.
    expect(Math.round(window.padded.spanDays * 1000) / 1000).toBe(6);
  });

  it("shows the whole padded range at zoom 0.75, where panning is not possible", () => {
    const window = ganttWindowOf(dataRangeOf(["2026-01-05", "2026-04-15"])!, 0.75, 30);
    expect(window.canPan).toBe(false);
    expect(formatCalendarDay(window.start)).toBe(formatCalendarDay(window.padded.start));
    expect(formatCalendarDay(window.end)).toBe(formatCalendarDay(window.padded.end));
  });

  it("stops panning at the padded range", () => {
    const data = dataRangeOf(["2026-01-05", "2026-04-15"])!;
    const window = ganttWindowOf(data, 1.5, 0);
    const farRight = ganttWindowOf(data, 1.5, panOffsetAfter(window, 10_000));
    expect(formatCalendarDay(farRight.end)).toBe(formatCalendarDay(window.padded.end));
    const farLeft = ganttWindowOf(data, 1.5, panOffsetAfter(window, -10_000));
    expect(formatCalendarDay(farLeft.start)).toBe(formatCalendarDay(window.padded.start));
    const moved = ganttWindowOf(data, 1.5, panOffsetAfter(window, 7));
    expect(calendarDaysBetween(window.start, moved.start)).toBe(7);
  });

  it("has no data range without dates, and ignores texts that are not calendar days", () => {
    expect(dataRangeOf([])).toBeNull();
    expect(dataRangeOf(["", null, "2026-02-30", "soon"])).toBeNull();
  });
});

describe("gantt calendar days", () => {
  it.each([
    ["2026-03-28", 1, "2026-03-29"],
    ["2026-03-29", 1, "2026-03-30"],
    ["2026-10-24", 2, "2026-10-26"],
    ["2026-03-31", -3, "2026-03-28"],
  ])("%s plus %i days is %s at local midnight", (day, days, expected) => {
    const moved = addDays(parseCalendarDay(day)!, days);
    expect(formatCalendarDay(moved)).toBe(expected);
    expect(isMidnight(moved)).toBe(true);
  });

  it("counts the 23- and 25-hour days as whole days", () => {
    const march = { start: parseCalendarDay("2026-03-29")!, end: parseCalendarDay("2026-03-30")! };
    expect(march.end.getTime() - march.start.getTime()).toBe(23 * 3_600_000);
    expect(spanInDays(march.start, march.end)).toBe(1);
    expect(calendarDaysBetween(parseCalendarDay("2026-10-25")!, parseCalendarDay("2026-10-26")!)).toBe(1);
  });

  it("shades weekends from local midnight to local midnight over a DST weekend", () => {
    const range = { start: parseCalendarDay("2026-03-23")!, end: addDays(parseCalendarDay("2026-04-05")!, 1 - 1e-8) };
    const bands = weekendBandsOf(range);
    expect(bands).toHaveLength(4);
    const length = range.end.getTime() - range.start.getTime();
    const at = (percent: number) => new Date(range.start.getTime() + (percent / 100) * length);
    expect(bands.map((b) => formatCalendarDay(at(b.startPercent)))).toEqual([
      "2026-03-28",
      "2026-03-29",
      "2026-04-04",
      "2026-04-05",
    ]);
    for (const band of bands) expect(isMidnight(at(band.startPercent))).toBe(true);
    // Sunday 29 March has 23 hours, so its band is narrower than Saturday's.
    expect(bands[1]!.endPercent - bands[1]!.startPercent).toBeLessThan(bands[0]!.endPercent - bands[0]!.startPercent);
  });

  it("draws no weekend bands for a span of 60 days or more", () => {
    const start = parseCalendarDay("2026-01-01")!;
    expect(weekendBandsOf({ start, end: addDays(start, 61) })).toEqual([]);
  });
});

describe("gantt axis", () => {
  const window = (first: string, days: number) => {
    const start = parseCalendarDay(first)!;
    return { start, end: new Date(addDays(start, days).getTime() - 1) };
  };

  it.each([
    [2, "day", "6 hours between ticks"],
    [10, "day", "1 day between ticks"],
    [45, "week", "4 days between ticks"],
    [200, "month", "about 1 month between ticks"],
    [800, "quarter", "about 2 months between ticks"],
  ])("a %i-day span groups by %s with %s", (days, kind, interval) => {
    const axis = ganttAxisOf(window("2026-01-05", days), { showWeekday: false, showYear: false });
    expect(axis.kind).toBe(kind);
    expect(axis.intervalLabel).toBe(interval);
    expect(axis.subTicks.length).toBeLessThanOrEqual(14);
    expect(axis.groups.length).toBeLessThanOrEqual(500);
  });

  it("labels days, weeks, months and quarters", () => {
    const days = ganttAxisOf(window("2026-03-28", 3), { showWeekday: true, showYear: true });
    expect(days.groups.map((g) => g.label)).toEqual(["SAT, Mar 28, 2026", "SUN, Mar 29, 2026", "MON, Mar 30, 2026"]);
    expect(days.showSubTicks).toBe(false);
    const weeks = ganttAxisOf(window("2026-03-23", 21), { showWeekday: false, showYear: false });
    expect(weeks.groups.map((g) => g.label)).toEqual(["Mar 23-29", "Mar 30-Apr 5", "Apr 6-12"]);
    const quarters = ganttAxisOf(window("2026-01-01", 400), { showWeekday: false, showYear: false });
    expect(quarters.groups[0]!.label).toBe("Q1 2026");
  });

  it("writes the captions", () => {
    expect(rangeCaption(window("2026-01-05", 3))).toBe("Jan 5, 2026 – Jan 7, 2026");
    expect([1, 1.4, 10, 20, 90, 800, 2000].map(timespanCaption)).toEqual([
      "Timespan: 1 Day",
      "Timespan: 1 Day",
      "Timespan: 10 Days",
      "Timespan: 3 Weeks",
      "Timespan: 3 Months",
      "Timespan: 2 Years",
      "Timespan: 5 Years",
    ]);
  });
});
