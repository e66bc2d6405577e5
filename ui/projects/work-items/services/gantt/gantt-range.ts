// The time window of the Gantt chart: the data range of the rows' dates, the
// padded range around it, the visible span for a zoom level and the visible
// window for a pan offset. Spans are counted in local calendar days.
import {
  addDays,
  calendarDaysBetween,
  endOfDay,
  fromDayPosition,
  parseCalendarDay,
  spanInDays,
  startOfDay,
  toDayPosition,
} from "./gantt-calendar";

export const ganttZoomMin = 0.75;
export const ganttZoomMax = 1.5;
export const ganttZoomDefault = 1;

export function clampGanttZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return ganttZoomDefault;
  return Math.min(ganttZoomMax, Math.max(ganttZoomMin, zoom));
}

export interface GanttDataRange {
  earliest: Date;
  latest: Date;
  // D: days from the earliest to the latest date (at least 1).
  spanDays: number;
}

// The earliest and latest of the given dates (as "YYYY-MM-DD" text); texts that
// are not calendar days are left out. Equal ends move the latest one day on.
export function dataRangeOf(dates: Iterable<string | null | undefined>): GanttDataRange | null {
  const days = [...dates].filter((d): d is string => parseCalendarDay(d) !== null).map((d) => d.trim());
  if (days.length === 0) return null;
  days.sort();
  const earliest = parseCalendarDay(days[0])!;
  let latest = parseCalendarDay(days[days.length - 1])!;
  if (calendarDaysBetween(earliest, latest) === 0) latest = addDays(latest, 1);
  return { earliest, latest, spanDays: calendarDaysBetween(earliest, latest) };
}

export interface GanttPaddedRange {
  paddingDays: number;
  start: Date;
  end: Date;
  // Dp: the padded range's length in days.
  spanDays: number;
}

export function paddedRangeOf(data: GanttDataRange): GanttPaddedRange {
  const paddingDays = Math.max(2, Math.round(data.spanDays * 0.45));
  const start = startOfDay(addDays(data.earliest, -paddingDays));
  const end = endOfDay(addDays(data.latest, paddingDays));
  return { paddingDays, start, end, spanDays: spanInDays(start, end) };
}

export interface GanttVisibleSpan {
  minDays: number;
  maxDays: number;
  days: number;
}

// Zoom 0.75 shows the whole padded range, zoom 1.5 the minimum span.
export function visibleSpanOf(data: GanttDataRange, padded: GanttPaddedRange, zoom: number): GanttVisibleSpan {
  const minDays = Math.max(3, Math.round(data.spanDays * 0.5));
  const maxDays = Math.max(minDays, Math.round(padded.spanDays));
  const share = Math.min(1, Math.max(0, (clampGanttZoom(zoom) - ganttZoomMin) / ganttZoomMin));
  return { minDays, maxDays, days: Math.max(minDays, maxDays - (maxDays - minDays) * share) };
}

export interface GanttWindow {
  data: GanttDataRange;
  padded: GanttPaddedRange;
  span: GanttVisibleSpan;
  // Day positions (see toDayPosition) of the base centre and the shown centre.
  baseCentre: number;
  centre: number;
  canPan: boolean;
  allowedCentres: { low: number; high: number } | null;
  start: Date;
  end: Date;
}

export function ganttWindowOf(data: GanttDataRange, zoom: number, panOffsetDays: number): GanttWindow {
  const padded = paddedRangeOf(data);
  const span = visibleSpanOf(data, padded, zoom);
  const half = span.days / 2;
  const baseCentre = toDayPosition(data.earliest) + data.spanDays / 2;
  const paddedStart = toDayPosition(padded.start);
  const paddedEnd = toDayPosition(padded.end);
  const low = paddedStart + half;
  const high = paddedEnd - half;
  const canPan = low <= high;
  const offset = Number.isFinite(panOffsetDays) ? panOffsetDays : 0;
  const centre = canPan ? Math.min(high, Math.max(low, baseCentre + offset)) : (paddedStart + paddedEnd) / 2;
  // A span rounded up past the padded range would reach a day beyond it.
  const start = new Date(Math.max(padded.start.getTime(), startOfDay(fromDayPosition(centre - half)).getTime()));
  let end = new Date(Math.min(padded.end.getTime(), endOfDay(fromDayPosition(centre + half)).getTime()));
  if (calendarDaysBetween(start, end) === 0) end = endOfDay(addDays(start, 1));
  return { data, padded, span, baseCentre, centre, canPan, allowedCentres: canPan ? { low, high } : null, start, end };
}

// The pan offset after moving the shown centre by `days`; the centre stops at
// the padded range's edges.
export function panOffsetAfter(window: GanttWindow, days: number): number {
  if (!window.allowedCentres || !Number.isFinite(days)) return window.centre - window.baseCentre;
  const { low, high } = window.allowedCentres;
  return Math.min(high, Math.max(low, window.centre + days)) - window.baseCentre;
}

// Days moved by a sideways pointer drag of `movementPx` on an axis `axisWidthPx` wide.
export function panDaysForPointer(window: GanttWindow, movementPx: number, axisWidthPx: number): number {
  return (-movementPx * window.span.days) / Math.max(1, axisWidthPx);
}

export function percentOf(window: { start: Date; end: Date }, time: number): number {
  const length = Math.max(1, window.end.getTime() - window.start.getTime());
  return ((time - window.start.getTime()) / length) * 100;
}
