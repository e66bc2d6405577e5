// The stacks of a kanban board or risk register and where a task sits on them.
// Six statuses are stored, but every view shows a task under its parent status
// (in review and blocked count as in progress, cancelled as to do); a board's
// columns each hang under one parent status. A column list that is missing or
// holds nothing readable reads as the three default columns.
import { boardColumnOfStatus, isPlainObject, taskStatusLabels, type Task, type TaskStatus } from "../../data";

export const parentStatuses = ["todo", "in_progress", "done"] as const;
export type ParentStatus = (typeof parentStatuses)[number];

export const taskStatuses: readonly TaskStatus[] = ["todo", "in_progress", "in_review", "done", "blocked", "cancelled"];

export const kanbanColors = [
  "blue",
  "yellow",
  "green",
  "red",
  "orange",
  "teal",
  "purple",
  "pink",
  "indigo",
  "gray",
] as const;
export type KanbanColor = (typeof kanbanColors)[number];

export interface KanbanColumn {
  id: string;
  title: string;
  parentStatus: ParentStatus;
  color?: KanbanColor;
  hidden?: boolean;
  isDefault?: boolean;
}

export const isParentStatus = (value: unknown): value is ParentStatus =>
  typeof value === "string" && (parentStatuses as readonly string[]).includes(value);

const isTaskStatus = (value: unknown): value is TaskStatus =>
  typeof value === "string" && (taskStatuses as readonly string[]).includes(value);

const isKanbanColor = (value: unknown): value is KanbanColor =>
  typeof value === "string" && (kanbanColors as readonly string[]).includes(value);

// An unknown status is its own parent, so a view shows it rather than hiding it.
export const parentStatusOf = (status: string): string => boardColumnOfStatus(status);

export const statusLabel = (status: string): string => taskStatusLabels[status as TaskStatus] ?? status;

export const parentStatusLabel = (status: string): string => statusLabel(parentStatusOf(status));

export function defaultColumnColor(status: string): KanbanColor {
  if (status === "todo") return "blue";
  if (status === "in_progress") return "yellow";
  if (status === "done") return "green";
  return "gray";
}

export function defaultKanbanColumns(): KanbanColumn[] {
  return parentStatuses.map((status) => ({
    id: status,
    title: taskStatusLabels[status],
    parentStatus: status,
    color: defaultColumnColor(status),
    hidden: false,
    isDefault: true,
  }));
}

function readColumn(entry: unknown): KanbanColumn | null {
  if (!isPlainObject(entry) || typeof entry.id !== "string" || typeof entry.title !== "string") return null;
  const { id, title, parentStatus, color, hidden, isDefault } = entry;
  const fullShape =
    isParentStatus(parentStatus) &&
    (color === undefined || isKanbanColor(color)) &&
    (hidden === undefined || typeof hidden === "boolean") &&
    (isDefault === undefined || typeof isDefault === "boolean");
  if (fullShape) return entry as unknown as KanbanColumn;
  // An older board stored bare {id, title} stacks named after a status.
  if (!isTaskStatus(id)) return null;
  const parent = parentStatusOf(id) as ParentStatus;
  return {
    id,
    title,
    parentStatus: parent,
    color: defaultColumnColor(parent),
    hidden: false,
    isDefault: (parentStatuses as readonly string[]).includes(id),
  };
}

// Takes any holder of stored columns, so the artifacts that keep them can use
// this file without it knowing their shape.
export function readKanbanColumns(artifact: { metadata?: { kanbanColumns?: unknown } }): KanbanColumn[] {
  const stored = artifact.metadata?.kanbanColumns;
  if (!Array.isArray(stored)) return defaultKanbanColumns();
  const columns = stored.map(readColumn).filter((column): column is KanbanColumn => column !== null);
  return columns.length > 0 ? columns : defaultKanbanColumns();
}

export function stackAssignments(task: Pick<Task, "metadata">): Record<string, string> {
  const stored = task.metadata.kanbanStackAssignments;
  if (!isPlainObject(stored)) return {};
  return Object.fromEntries(
    Object.entries(stored).filter((entry): entry is [string, string] => typeof entry[1] === "string"),
  );
}

// The column named for this board when the board still has it, else the column
// of the task's parent status.
export function kanbanColumnIdOfTask(
  task: Pick<Task, "status" | "metadata">,
  artifactId: string,
  columns: readonly KanbanColumn[],
): string {
  const assigned = stackAssignments(task)[artifactId];
  if (assigned && columns.some((column) => column.id === assigned)) return assigned;
  return parentStatusOf(task.status);
}

// A move or save into a column under the same parent status keeps the stored
// status, so a blocked or in-review task moved within In Progress stays so.
export function statusForColumn(stored: TaskStatus, target: ParentStatus): TaskStatus {
  return parentStatusOf(stored) === target ? stored : target;
}
