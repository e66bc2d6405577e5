// Everything the Gantt chart draws that follows from its rows, options and the
// current time, computed once per change: the window, axis, bands, and per
// drawn row its bar, fill, markers and badges.
import { useEffect, useMemo, useState } from "react";
import type { Task } from "../../../../data";
import {
  axisAriaLabel,
  ganttAxisOf,
  rangeCaption,
  timespanCaption,
  type GanttAxis,
} from "../../services/gantt/gantt-axis";
import { ganttBadgesOf, type GanttBadge, type GanttOptions } from "../../services/gantt/gantt-badges";
import { todayPercentOf, todayRefreshMs, weekendBandsOf, type GanttBand } from "../../services/gantt/gantt-bands";
import { spanInDays } from "../../services/gantt/gantt-calendar";
import { dataRangeOf, ganttWindowOf, type GanttWindow } from "../../services/gantt/gantt-range";
import {
  ganttArrowsOf,
  ganttBarOf,
  ganttDatesOf,
  ganttDateTexts,
  ganttMarkersOf,
  ganttProgressOf,
  type GanttArrowEnds,
  type GanttBar,
  type GanttMarker,
  type GanttRowDates,
} from "../../services/gantt/gantt-rows";

export function useGanttNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), todayRefreshMs);
    return () => clearInterval(timer);
  }, []);
  return now;
}

export interface GanttRowLayout {
  task: Task;
  dates: GanttRowDates;
  bar: GanttBar;
  progress: number;
  markers: GanttMarker[];
  badges: GanttBadge[];
}

export interface GanttLayout {
  window: GanttWindow;
  axis: GanttAxis;
  weekendBands: GanttBand[];
  todayPercent: number | null;
  // The first `drawn` rows only: a chart of thousands of rows lays out those
  // the reader has scrolled to, not every row on every change.
  rows: GanttRowLayout[];
  arrows: GanttArrowEnds[];
  rangeCaption: string;
  timespanCaption: string;
  axisLabel: string;
}

export function useGanttLayout(
  rows: readonly Task[],
  options: GanttOptions,
  now: number,
  drawn: number,
): GanttLayout | null {
  const data = useMemo(() => dataRangeOf(ganttDateTexts(rows)), [rows]);
  const chart = useMemo(() => {
    if (!data) return null;
    const window = ganttWindowOf(data, options.zoom, options.panOffsetDays);
    const axis = ganttAxisOf(window, { showWeekday: options.showWeekdayInAxis, showYear: options.showYearInAxis });
    const visibleDays = spanInDays(window.start, window.end);
    return {
      window,
      axis,
      weekendBands: options.showWeekends ? weekendBandsOf(window) : [],
      todayPercent: options.showToday ? todayPercentOf(window, now) : null,
      arrows: ganttArrowsOf(rows, window),
      rangeCaption: rangeCaption(window),
      timespanCaption: timespanCaption(visibleDays),
      axisLabel: axisAriaLabel(window, visibleDays, axis.intervalLabel),
    };
  }, [data, rows, options, now]);
  const badgeFields = options.taskBadgeFields;
  const laidOut = useMemo(() => {
    if (!chart) return [];
    const today = new Date(now);
    return rows.slice(0, drawn).map((task) => {
      const dates = ganttDatesOf(task);
      const bar = ganttBarOf(dates, chart.window);
      return {
        task,
        dates,
        bar,
        progress: bar.kind === "bar" ? ganttProgressOf(task.status, bar, now) : 0,
        markers: ganttMarkersOf(dates, chart.window),
        badges: ganttBadgesOf(task, badgeFields, today),
      };
    });
  }, [chart, rows, drawn, badgeFields, now]);
  return useMemo(() => (chart ? { ...chart, rows: laidOut } : null), [chart, laidOut]);
}
