// The rows of the Gantt chart and what each row draws: its dates, bar, progress
// fill, markers, due status and the dependency arrows between rows. Dates are
// "YYYY-MM-DD" calendar days; a bar covers its days whole (from the start of
// its first day to the end of its last), markers sit at the middle of their day.
import { type Task, boardColumnOfStatus } from "../../../../data";
import { calendarDaysBetween, endOfDay, parseCalendarDay, startOfDay } from "./gantt-calendar";
import { monthDay } from "./gantt-axis";
import { percentOf } from "./gantt-range";
import {
  dateModeOf,
  followUpDateOf,
  shownDueDate,
  targetDateOf,
  workItemTypeOf,
} from "../../../../workspace/work-items/work-item-metadata";

interface TimeRange {
  start: Date;
  end: Date;
}

const textOrNull = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value.trim() : null);

export interface GanttRowDates {
  start: string | null;
  due: string | null;
  target: string | null;
  followUp: string | null;
  // The due or target date the row shows.
  shownDue: string | null;
}

// The target date of a target-mode item without one of its own is its due date.
export function ganttDatesOf(task: Task): GanttRowDates {
  const due = textOrNull(task.dueDate);
  return {
    start: textOrNull(task.startDate),
    due,
    target: textOrNull(targetDateOf(task)) ?? (dateModeOf(task) === "target" ? due : null),
    followUp: textOrNull(followUpDateOf(task)),
    shownDue: textOrNull(shownDueDate(task)),
  };
}

const isRisk = (task: Task) => workItemTypeOf(task) === "risk";

// Tasks (not risks) the chart shows: those `belongs` admits that have a start
// or a due date, by sortOrder, then by their first date as text.
export function ganttRowsOf(tasks: readonly Task[], belongs: (task: Task) => boolean = () => true): Task[] {
  const firstDate = (task: Task) => textOrNull(task.startDate) ?? textOrNull(task.dueDate) ?? "";
  return tasks
    .filter((task) => !isRisk(task) && belongs(task) && (textOrNull(task.startDate) || textOrNull(task.dueDate)))
    .sort((a, b) => a.sortOrder - b.sortOrder || firstDate(a).localeCompare(firstDate(b)));
}

export function ganttDateTexts(rows: readonly Task[]): string[] {
  return rows.flatMap((task) => {
    const dates = ganttDatesOf(task);
    return [dates.start, dates.due, dates.target, dates.followUp].filter((d): d is string => d !== null);
  });
}

const dayStart = (text: string | null) => parseCalendarDay(text)?.getTime() ?? null;
const dayEnd = (text: string | null) => {
  const day = parseCalendarDay(text);
  return day ? endOfDay(day).getTime() : null;
};
const dayMiddle = (text: string | null) => {
  const start = dayStart(text);
  const end = dayEnd(text);
  return start === null || end === null ? null : (start + end) / 2;
};

export type GanttBar =
  { kind: "bar"; start: number; end: number; leftPercent: number; widthPercent: number } | { kind: "line" };

// A row without a start date draws a thin centre line and its markers only.
export function ganttBarOf(dates: GanttRowDates, range: TimeRange): GanttBar {
  if (dates.start === null) return { kind: "line" };
  const start = dayStart(dates.start) ?? dayStart(dates.due) ?? range.start.getTime();
  const end = dayEnd(dates.due) ?? dayEnd(dates.start) ?? range.end.getTime();
  const left = percentOf(range, start);
  const length = percentOf(range, end) - left;
  const drawnLeft = Math.max(0, left);
  return {
    kind: "bar",
    start,
    end,
    leftPercent: drawnLeft,
    widthPercent: Math.min(Math.max(8, length), 100 - drawnLeft),
  };
}

// Done is full (drawn as a check mark), in progress the elapsed share of the
// bar kept between 5 and 95, to do empty.
export function ganttProgressOf(status: string, bar: { start: number; end: number }, now: number): number {
  const parent = boardColumnOfStatus(status);
  if (parent === "done") return 100;
  if (parent !== "in_progress") return 0;
  if (bar.end <= bar.start) return 0;
  return Math.min(95, Math.max(5, ((now - bar.start) / (bar.end - bar.start)) * 100));
}

export type GanttMarkerKind = "dueTarget" | "followUp";

export interface GanttMarker {
  kind: GanttMarkerKind;
  date: string;
  // The chip's text, "Dec 13".
  label: string;
  percent: number;
  // Pixels to shift a marker that shares its date with another.
  offsetPx: number;
  title: string;
}

const markerNames: Record<GanttMarkerKind, string> = { dueTarget: "Due/Target", followUp: "Follow-up" };

export function ganttMarkersOf(dates: GanttRowDates, range: TimeRange): GanttMarker[] {
  const wanted: { kind: GanttMarkerKind; date: string | null }[] = [
    { kind: "dueTarget", date: dates.shownDue },
    { kind: "followUp", date: dates.followUp },
  ];
  const placed = wanted.flatMap(({ kind, date }) => {
    const middle = dayMiddle(date);
    if (date === null || middle === null) return [];
    const percent = percentOf(range, middle);
    if (percent < -1 || percent > 101) return [];
    const label = monthDay(parseCalendarDay(date)!);
    return [{ kind, date, label, percent: Math.min(100, Math.max(0, percent)), offsetPx: 0, title: "" }];
  });
  for (const marker of placed) {
    const sharing = placed.filter((other) => other.date === marker.date);
    const index = sharing.indexOf(marker);
    marker.offsetPx = index - (sharing.length - 1) / 2;
    marker.title = `${sharing.map((m) => markerNames[m.kind]).join(" · ")} · ${marker.date}`;
  }
  return placed;
}

export type GanttTone = "success" | "warning" | "danger" | "muted";

export interface GanttDueStatus {
  text: string;
  tone: GanttTone;
}

export function ganttDueStatusOf(status: string, shownDue: string | null, now: Date): GanttDueStatus | null {
  if (boardColumnOfStatus(status) === "done") return { text: "Completed", tone: "success" };
  const due = parseCalendarDay(shownDue);
  if (!due) return null;
  const days = calendarDaysBetween(startOfDay(now), due);
  if (days === 0) return { text: "Due today", tone: "warning" };
  if (days < 0) return { text: `Overdue ${-days}d`, tone: "danger" };
  return { text: days === 1 ? "1 day left" : `${days} days left`, tone: "muted" };
}

export interface GanttArrowEnds {
  fromId: string;
  toId: string;
  fromPercent: number;
  toPercent: number;
}

// One arrow per row whose parent is another row: from the end of the parent's
// due day (else target, else start) to the start of the row's start day (else
// due, else target). Ends far outside the window drop the arrow.
export function ganttArrowsOf(rows: readonly Task[], range: TimeRange): GanttArrowEnds[] {
  const byId = new Map(rows.map((row) => [row.id, row]));
  const arrows: GanttArrowEnds[] = [];
  for (const row of rows) {
    const parent = row.parentId ? byId.get(row.parentId) : undefined;
    if (!parent || parent.id === row.id) continue;
    const p = ganttDatesOf(parent);
    const r = ganttDatesOf(row);
    const from = dayEnd(p.due ?? p.target ?? p.start);
    const to = dayStart(r.start ?? r.due ?? r.target);
    if (from === null || to === null) continue;
    const fromPercent = percentOf(range, from);
    const toPercent = percentOf(range, to);
    const inside = (v: number) => Number.isFinite(v) && v >= -1 && v <= 101;
    if (!inside(fromPercent) || !inside(toPercent)) continue;
    const clamp = (v: number) => Math.min(100, Math.max(0, v));
    arrows.push({ fromId: parent.id, toId: row.id, fromPercent: clamp(fromPercent), toPercent: clamp(toPercent) });
  }
  return arrows;
}

// A cubic curve between two points in pixels, bending by up to 12 px in the
// direction of travel.
export function ganttArrowPath(x1: number, y1: number, x2: number, y2: number): string {
  const direction = x2 >= x1 ? 1 : -1;
  const bend = Math.min(12, Math.max(4, Math.abs(x2 - x1) / 2)) * direction;
  return `M ${x1} ${y1} C ${x1 + bend} ${y1}, ${x2 - bend} ${y2}, ${x2} ${y2}`;
}

// Moving the row at `from` to `to` hands the rows' existing sort orders, in
// ascending order, out in the new order; only rows whose value changes are listed.
export function ganttReorder(rows: readonly Task[], from: number, to: number): { id: string; sortOrder: number }[] {
  if (from === to || from < 0 || to < 0 || from >= rows.length || to >= rows.length) return [];
  const moved = [...rows];
  moved.splice(to, 0, ...moved.splice(from, 1));
  const orders = rows.map((r) => r.sortOrder).sort((a, b) => a - b);
  return moved.flatMap((r, index) => {
    const sortOrder = orders[index] ?? r.sortOrder;
    return r.sortOrder === sortOrder ? [] : [{ id: r.id, sortOrder }];
  });
}
