// The metadata conventions of work items: what kind an item is, which
// artifacts it belongs to, its date mode and the progress updates it carries.
// An item without an `appliedArtifactIds` list belongs to every artifact of its
// kind; an empty list means none; a list means exactly those artifacts.
import { isPlainObject, type Task } from "../../data";
import { workItemTypeOfArtifact, type ActionItem, type WorkItemType } from "./artifacts";

export type Difficulty = "easy" | "medium" | "hard";
export const difficulties: readonly Difficulty[] = ["easy", "medium", "hard"];
export const difficultyLabels: Record<Difficulty, string> = { easy: "Easy", medium: "Medium", hard: "Hard" };

export type DateMode = "target" | "range";

export interface WorkItemUpdate {
  id: string;
  message: string;
  createdAt: string;
}

type WithMetadata = Pick<Task, "metadata">;

export const workItemTypeOf = (task: WithMetadata): WorkItemType =>
  task.metadata.workItemType === "risk" ? "risk" : "task";

export function readDifficulty(value: unknown): Difficulty {
  return difficulties.includes(value as Difficulty) ? (value as Difficulty) : "medium";
}

// null when the item has no list (it then belongs to every artifact of its kind).
export function appliedArtifactIds(task: WithMetadata): string[] | null {
  const stored = task.metadata.appliedArtifactIds;
  if (!Array.isArray(stored)) return null;
  return stored.filter((id): id is string => typeof id === "string");
}

export function belongsToArtifact(task: WithMetadata, artifact: Pick<ActionItem, "id" | "type">): boolean {
  if (workItemTypeOf(task) !== workItemTypeOfArtifact(artifact)) return false;
  const ids = appliedArtifactIds(task);
  return ids === null || ids.includes(artifact.id);
}

// Only an item that names the artifact itself; the progress notes count these.
export function listsArtifactExplicitly(task: WithMetadata, artifact: Pick<ActionItem, "id" | "type">): boolean {
  return (
    workItemTypeOf(task) === workItemTypeOfArtifact(artifact) && (appliedArtifactIds(task) ?? []).includes(artifact.id)
  );
}

export const bySortOrder = <T extends Pick<Task, "sortOrder">>(items: readonly T[]): T[] =>
  [...items].sort((a, b) => a.sortOrder - b.sortOrder);

export function workItemsOfArtifact(tasks: readonly Task[], artifact: Pick<ActionItem, "id" | "type">): Task[] {
  return bySortOrder(tasks.filter((task) => belongsToArtifact(task, artifact)));
}

export const dateModeOf = (task: WithMetadata): DateMode => (task.metadata.dateMode === "target" ? "target" : "range");

const textOrNull = (value: unknown) => (typeof value === "string" && value ? value : null);

export const targetDateOf = (task: WithMetadata) => textOrNull(task.metadata.targetDate);
export const followUpDateOf = (task: WithMetadata) => textOrNull(task.metadata.followUpDate);

// The due or target date a view shows for an item.
export function shownDueDate(task: Pick<Task, "metadata" | "dueDate">): string | null {
  if (dateModeOf(task) === "target") return targetDateOf(task) ?? task.dueDate;
  return task.dueDate ?? targetDateOf(task);
}

const isReadableUpdate = (entry: unknown): entry is WorkItemUpdate & Record<string, unknown> =>
  isPlainObject(entry) &&
  typeof entry.id === "string" &&
  typeof entry.message === "string" &&
  typeof entry.createdAt === "string";

// When an update was added; a time that does not parse counts as absent.
export function updateTime(entry: Pick<WorkItemUpdate, "createdAt">): Date | null {
  const time = new Date(entry.createdAt);
  return Number.isNaN(time.getTime()) ? null : time;
}

// Newest first, an update without a readable time last.
const newestFirst = (a: WorkItemUpdate, b: WorkItemUpdate) =>
  (updateTime(b)?.getTime() ?? -Infinity) - (updateTime(a)?.getTime() ?? -Infinity);

// Newest first; entries that are not {id, message, createdAt} texts are ignored.
export function readUpdates(task: WithMetadata): WorkItemUpdate[] {
  const stored = task.metadata.updates;
  if (!Array.isArray(stored)) return [];
  return stored
    .filter(isReadableUpdate)
    .map(({ id, message, createdAt }) => ({ id, message, createdAt }))
    .sort(newestFirst);
}

// The updates to store with `entry` added first: the readable ones newest
// first, each as stored (with any keys a newer release added), then every
// entry this release cannot read, unchanged and in stored order.
export function updatesWithNew(task: WithMetadata, entry: WorkItemUpdate): unknown[] {
  const stored: unknown[] = Array.isArray(task.metadata.updates) ? task.metadata.updates : [];
  const readable = stored.filter(isReadableUpdate).sort(newestFirst);
  return [entry, ...readable, ...stored.filter((item) => !isReadableUpdate(item))];
}
