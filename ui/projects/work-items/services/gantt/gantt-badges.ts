// The badges a Gantt row shows in its task column, and the chart's options.
import { type Task, boardColumnOfStatus, formatShortDate, taskStatusLabels } from "../../../../data";
import { ganttDatesOf, ganttDueStatusOf, type GanttTone } from "./gantt-rows";
import { difficultyLabels, readDifficulty } from "../../../../workspace/work-items/work-item-metadata";

export const ganttBadgeFields = [
  { id: "status", label: "Status" },
  { id: "priority", label: "Priority" },
  { id: "difficulty", label: "Difficulty" },
  { id: "dueStatus", label: "Due status" },
  { id: "dateRange", label: "Date range" },
  { id: "description", label: "Description" },
  { id: "dueTarget", label: "Due / target date" },
  { id: "followUp", label: "Follow-up date" },
  { id: "owner", label: "Owner" },
] as const;

export type GanttBadgeField = (typeof ganttBadgeFields)[number]["id"];
export type GanttDensity = "compact" | "comfortable";

export interface GanttOptions {
  zoom: number;
  panOffsetDays: number;
  density: GanttDensity;
  showToday: boolean;
  showWeekends: boolean;
  showWeekdayInAxis: boolean;
  showYearInAxis: boolean;
  taskBadgeFields: GanttBadgeField[];
  taskColumnWidth: number;
}

export const ganttColumnWidthMin = 168;
export const ganttColumnWidthMax = 420;

export const defaultGanttOptions: GanttOptions = {
  zoom: 1,
  panOffsetDays: 0,
  density: "compact",
  showToday: true,
  showWeekends: true,
  showWeekdayInAxis: true,
  showYearInAxis: false,
  taskBadgeFields: ["status", "priority", "dueStatus", "dateRange"],
  taskColumnWidth: 208,
};

export function clampGanttColumnWidth(width: number): number {
  if (!Number.isFinite(width)) return defaultGanttOptions.taskColumnWidth;
  return Math.min(ganttColumnWidthMax, Math.max(ganttColumnWidthMin, Math.round(width)));
}

export type GanttBadgeTone = GanttTone | "todo" | "in_progress" | "done";

export interface GanttBadge {
  field: GanttBadgeField;
  text: string;
  tone: GanttBadgeTone;
}

// Badges in the chosen order with empty values dropped; the description field
// is not a badge (the row shows it under the title).
export function ganttBadgesOf(task: Task, fields: readonly GanttBadgeField[], now: Date): GanttBadge[] {
  const dates = ganttDatesOf(task);
  const parent = boardColumnOfStatus(task.status) as "todo" | "in_progress" | "done";
  const badge = (field: GanttBadgeField): GanttBadge | null => {
    switch (field) {
      case "status":
        return { field, text: taskStatusLabels[parent] ?? parent, tone: parent };
      case "priority":
        return task.priority ? { field, text: task.priority, tone: "muted" } : null;
      case "difficulty":
        return { field, text: difficultyLabels[readDifficulty(task.metadata.difficulty)], tone: "muted" };
      case "dueStatus": {
        const status = ganttDueStatusOf(task.status, dates.shownDue, now);
        return status ? { field, text: status.text, tone: status.tone } : null;
      }
      case "dateRange":
        return { field, text: `${formatShortDate(dates.start)} -> ${formatShortDate(dates.due)}`, tone: "muted" };
      case "dueTarget":
        return dates.shownDue ? { field, text: formatShortDate(dates.shownDue), tone: "muted" } : null;
      case "followUp":
        return dates.followUp ? { field, text: formatShortDate(dates.followUp), tone: "muted" } : null;
      case "owner":
        return { field, text: task.owner.trim() || "Unassigned", tone: "muted" };
      default:
        return null;
    }
  };
  return fields.flatMap((field) => {
    const made = badge(field);
    return made && made.text !== "" ? [made] : [];
  });
}

export const priorityDotClass: Record<string, string> = {
  critical: "bg-rose-500",
  high: "bg-orange-500",
  medium: "bg-amber-400",
};
