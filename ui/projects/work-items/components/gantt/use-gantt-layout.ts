// Everything the Gantt chart draws that follows from its rows, options and the
// current time, computed once per change: the window, axis, bands, and per
// row its bar, fill, markers and badges.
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
  rows: GanttRowLayout[];
  arrows: GanttArrowEnds[];
  rangeCaption: string;
  timespanCaption: string;
  axisLabel: string;
}

export function useGanttLayout(rows: readonly Task[], options: GanttOptions, now: number): GanttLayout | null {
  const data = useMemo(() => dataRangeOf(ganttDateTexts(rows)), [rows]);
  return useMemo(() => {
    if (!data) return null;
    const window = ganttWindowOf(data, options.zoom, options.panOffsetDays);
    const axis = ganttAxisOf(window, { showWeekday: options.showWeekdayInAxis, showYear: options.showYearInAxis });
    const visibleDays = spanInDays(window.start, window.end);
    const today = new Date(now);
    return {
      window,
      axis,
      weekendBands: options.showWeekends ? weekendBandsOf(window) : [],
      todayPercent: options.showToday ? todayPercentOf(window, now) : null,
      rows: rows.map((task) => {
        const dates = ganttDatesOf(task);
        const bar = ganttBarOf(dates, window);
        return {
          task,
          dates,
          bar,
          progress: bar.kind === "bar" ? ganttProgressOf(task.status, bar, now) : 0,
          markers: ganttMarkersOf(dates, window),
          badges: ganttBadgesOf(task, options.taskBadgeFields, today),
        };
      }),
      arrows: ganttArrowsOf(rows, window),
      rangeCaption: rangeCaption(window),
      timespanCaption: timespanCaption(visibleDays),
      axisLabel: axisAriaLabel(window, visibleDays, axis.intervalLabel),
    };
  }, [data, rows, options, now]);
}
