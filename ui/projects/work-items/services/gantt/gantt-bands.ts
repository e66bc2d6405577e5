// Weekend shading and the today line of the Gantt chart, as percents of the
// visible range.
import { addDays, isWeekend, spanInDays, startOfDay } from "./gantt-calendar";
import { percentOf } from "./gantt-range";

export const todayRefreshMs = 60_000;
const maxWeekendDays = 800;

export interface GanttBand {
  startPercent: number;
  endPercent: number;
}

interface TimeRange {
  start: Date;
  end: Date;
}

// Saturdays and Sundays from the range's first day to one day past its end,
// clipped to the range; none for a span of 60 days or more, where a band would
// be thinner than a line.
export function weekendBandsOf(range: TimeRange): GanttBand[] {
  if (spanInDays(range.start, range.end) >= 60) return [];
  const bands: GanttBand[] = [];
  const last = addDays(startOfDay(range.end), 1).getTime();
  let counted = 0;
  for (let day = startOfDay(range.start); day.getTime() <= last && counted < maxWeekendDays; day = addDays(day, 1)) {
    if (!isWeekend(day)) continue;
    counted += 1;
    const start = Math.max(day.getTime(), range.start.getTime());
    const end = Math.min(addDays(day, 1).getTime(), range.end.getTime());
    if (end <= start) continue;
    bands.push({ startPercent: percentOf(range, start), endPercent: percentOf(range, end) });
  }
  return bands;
}

export function todayPercentOf(range: TimeRange, now: number): number | null {
  if (now < range.start.getTime() || now > range.end.getTime()) return null;
  return percentOf(range, now);
}
