// The time axis of the Gantt chart: group ticks (days, Monday-based weeks,
// months or quarters) and sub ticks with their labels, the interval label and
// the captions. Element counts are bounded for any span: at most 14 sub ticks
// (the step doubles), 500 groups.
import { addDays, spanInDays, startOfDay, startOfWeek } from "./gantt-calendar";
import { percentOf } from "./gantt-range";

const monthNames = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const weekdayNames = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
export const shortMonth = (d: Date) => monthNames[d.getMonth()] ?? "";
export const shortWeekday = (d: Date) => weekdayNames[d.getDay()] ?? "";

const maxSubTicks = 14;
const maxGroups = 500;
const maxRawTicks = 1000;

export type GanttGroupKind = "day" | "week" | "month" | "quarter";

export interface GanttTick {
  time: number;
  percent: number;
  label: string;
}

export interface GanttGroup {
  start: number;
  end: number;
  startPercent: number;
  endPercent: number;
  label: string;
}

export interface GanttAxis {
  kind: GanttGroupKind;
  groupLabel: "Days" | "Weeks" | "Months" | "Quarters";
  groups: GanttGroup[];
  // Day groups fill the axis; every other grouping shows a row of sub ticks.
  showSubTicks: boolean;
  subTicks: GanttTick[];
  stepHours: number;
  intervalLabel: string;
}

export interface GanttAxisOptions {
  showWeekday: boolean;
  showYear: boolean;
}

interface TimeRange {
  start: Date;
  end: Date;
}

export const monthDay = (d: Date) => `${shortMonth(d)} ${d.getDate()}`;
export const monthDayYear = (d: Date) => `${monthDay(d)}, ${d.getFullYear()}`;

function hourLabel(date: Date, withMinutes: boolean): string {
  const hour = date.getHours() % 12 === 0 ? 12 : date.getHours() % 12;
  const suffix = date.getHours() < 12 ? "AM" : "PM";
  return withMinutes ? `${hour}:${String(date.getMinutes()).padStart(2, "0")} ${suffix}` : `${hour} ${suffix}`;
}

function grouping(spanDays: number): { kind: GanttGroupKind; label: GanttAxis["groupLabel"]; stepHours: number } {
  if (spanDays <= 2) return { kind: "day", label: "Days", stepHours: spanDays < 1 ? 3 : 6 };
  if (spanDays <= 14) return { kind: "day", label: "Days", stepHours: 12 };
  if (spanDays <= 60) return { kind: "week", label: "Weeks", stepHours: 24 };
  if (spanDays <= 365) return { kind: "month", label: "Months", stepHours: 24 * 7 };
  return { kind: "quarter", label: "Quarters", stepHours: 24 * 30 };
}

// Whole-day steps fall on local midnights; shorter steps on the local clock's
// multiples of the step within each day, so "6 AM" is 6 AM on a DST day too.
function rawTicks(range: TimeRange, stepHours: number): Date[] {
  const ticks: Date[] = [];
  const start = range.start.getTime();
  const end = range.end.getTime();
  if (stepHours % 24 === 0) {
    let day = startOfDay(range.start);
    if (day.getTime() < start) day = addDays(day, 1);
    while (day.getTime() <= end && ticks.length < maxRawTicks) {
      ticks.push(day);
      day = addDays(day, stepHours / 24);
    }
    return ticks;
  }
  for (let day = startOfDay(range.start); day.getTime() <= end && ticks.length < maxRawTicks; day = addDays(day, 1)) {
    for (let hour = 0; hour < 24 && ticks.length < maxRawTicks; hour += stepHours) {
      const tick = new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour);
      if (tick.getTime() >= start && tick.getTime() <= end) ticks.push(tick);
    }
  }
  return ticks;
}

function subTickLabel(date: Date, stepHours: number): string {
  if (stepHours < 24) return hourLabel(date, stepHours <= 3);
  if (stepHours < 24 * 7) return shortWeekday(date);
  if (stepHours < 24 * 28) return monthDay(date);
  return shortMonth(date);
}

export function intervalLabel(stepHours: number): string {
  if (stepHours < 24) {
    const n = Math.round(stepHours);
    return n <= 1 ? "1 hour between ticks" : `${n} hours between ticks`;
  }
  const days = stepHours / 24;
  if (days < 7) return days <= 1 ? "1 day between ticks" : `${Math.round(days)} days between ticks`;
  if (days < 28) {
    const weeks = Math.round(days / 7);
    return weeks <= 1 ? "1 week between ticks" : `${weeks} weeks between ticks`;
  }
  const months = Math.round(days / 30);
  return months <= 1 ? "about 1 month between ticks" : `about ${months} months between ticks`;
}

function subTicksOf(range: TimeRange, baseStepHours: number) {
  let stepHours = baseStepHours;
  let ticks = rawTicks(range, stepHours);
  for (let doublings = 0; ticks.length > maxSubTicks && doublings < 10; doublings += 1) {
    stepHours *= 2;
    ticks = rawTicks(range, stepHours);
  }
  const placed: GanttTick[] = ticks.map((t) => ({
    time: t.getTime(),
    percent: percentOf(range, t.getTime()),
    label: subTickLabel(t, stepHours),
  }));
  const addEdge = (date: Date) => {
    const percent = percentOf(range, date.getTime());
    if (placed.some((tick) => Math.abs(tick.percent - percent) < 0.35)) return;
    placed.push({ time: date.getTime(), percent, label: subTickLabel(date, stepHours) });
  };
  addEdge(range.start);
  if (stepHours % 24 !== 0) addEdge(range.end);
  const shown = placed.filter((tick) => tick.percent >= -0.01 && tick.percent <= 100.01);
  shown.sort((a, b) => a.time - b.time);
  return { stepHours, ticks: shown };
}

function nextGroupStart(kind: GanttGroupKind, start: Date): Date {
  if (kind === "day") return addDays(start, 1);
  if (kind === "week") return addDays(start, 7);
  return new Date(start.getFullYear(), start.getMonth() + (kind === "month" ? 1 : 3), 1);
}

function firstGroupStart(kind: GanttGroupKind, date: Date): Date {
  if (kind === "day") return startOfDay(date);
  if (kind === "week") return startOfWeek(date);
  const month = kind === "month" ? date.getMonth() : date.getMonth() - (date.getMonth() % 3);
  return new Date(date.getFullYear(), month, 1);
}

function weekLabel(first: Date): string {
  const last = addDays(first, 6);
  if (first.getMonth() === last.getMonth()) return `${shortMonth(first)} ${first.getDate()}-${last.getDate()}`;
  return `${monthDay(first)}-${monthDay(last)}`;
}

function groupLabel(kind: GanttGroupKind, groupStart: Date, middle: Date, options: GanttAxisOptions): string {
  if (kind === "day") {
    const weekday = options.showWeekday ? `${shortWeekday(middle).toUpperCase()}, ` : "";
    return `${weekday}${options.showYear ? monthDayYear(middle) : monthDay(middle)}`;
  }
  if (kind === "week")
    return options.showYear ? `${weekLabel(groupStart)} ${middle.getFullYear()}` : weekLabel(groupStart);
  if (kind === "month") return `${shortMonth(groupStart)} ${groupStart.getFullYear()}`;
  return `Q${Math.floor(groupStart.getMonth() / 3) + 1} ${groupStart.getFullYear()}`;
}

function groupsOf(range: TimeRange, kind: GanttGroupKind, options: GanttAxisOptions): GanttGroup[] {
  const groups: GanttGroup[] = [];
  const rangeStart = range.start.getTime();
  const rangeEnd = range.end.getTime();
  for (let at = firstGroupStart(kind, range.start); at.getTime() <= rangeEnd && groups.length < maxGroups;) {
    const next = nextGroupStart(kind, at);
    const start = Math.max(at.getTime(), rangeStart);
    const end = Math.min(next.getTime(), rangeEnd);
    const middle = new Date((start + end) / 2);
    groups.push({
      start,
      end,
      startPercent: percentOf(range, start),
      endPercent: percentOf(range, end),
      label: groupLabel(kind, at, middle, options),
    });
    at = next;
  }
  return groups;
}

export function ganttAxisOf(range: TimeRange, options: GanttAxisOptions): GanttAxis {
  const base = grouping(spanInDays(range.start, range.end));
  const { stepHours, ticks } = subTicksOf(range, base.stepHours);
  return {
    kind: base.kind,
    groupLabel: base.label,
    groups: groupsOf(range, base.kind, options),
    showSubTicks: base.kind !== "day",
    subTicks: ticks,
    stepHours,
    intervalLabel: intervalLabel(stepHours),
  };
}

export function rangeCaption(range: TimeRange): string {
  return `${monthDayYear(range.start)} – ${monthDayYear(range.end)}`;
}

export function timespanCaption(spanDays: number): string {
  const [n, unit] =
    spanDays < 1.5
      ? [1, "Day"]
      : spanDays < 14
        ? [Math.round(spanDays), "Day"]
        : spanDays < 60
          ? [Math.round(spanDays / 7), "Week"]
          : spanDays < 730
            ? [Math.max(1, Math.round(spanDays / 30)), "Month"]
            : [Math.max(1, Math.round(spanDays / 365)), "Year"];
  return `Timespan: ${n} ${unit}${n === 1 ? "" : "s"}`;
}

export function axisAriaLabel(range: TimeRange, spanDays: number, interval: string): string {
  return `Project timeline, ${rangeCaption(range)}. ${timespanCaption(spanDays)}. ${interval}`;
}
