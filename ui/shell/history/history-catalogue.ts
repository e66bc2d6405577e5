// The history catalogue: the recorded events, the awarded progression events,
// events derived from the workspace rows (projects, notes, tasks) and the
// user's AI queries, turned into one list of `HistoryEntry`, newest first, with
// the newest visit per entity and no exact duplicates.
import { builtinSectionLabel, type Project, type ProjectWorkspace } from "../../data";
import type { AssistantThread } from "../../ai";
import { capitalize, collapseWhiteSpace } from "../format/truncate-text";
import type { HistoryEntry, HistoryEvent, HistoryImportance } from "../../stores/history-types";
import { runToEnd } from "../../workspace/insights/sliced-work";
import { progressionHistoryKind } from "./progression-history-catalogue";

const entriesPerStep = 2000;

// The fields of a stored progression event that history reads.
export interface ProgressionHistoryEvent {
  action: string;
  entityId: string | null;
  fingerprint: string;
  status: string;
  projectId: string | null;
  occurredAt: string;
  metadata: Record<string, unknown>;
}

export interface HistorySources {
  storeEvents: readonly HistoryEvent[];
  progressionEvents: readonly ProgressionHistoryEvent[];
  projects: readonly Project[];
  workspaces: readonly ProjectWorkspace[];
  threads: readonly AssistantThread[];
}

const timeOf = (timestamp: string) => {
  const ms = Date.parse(timestamp);
  return Number.isFinite(ms) ? ms : 0;
};

function fromStoreEvent(event: HistoryEvent, projectNames: ReadonlyMap<string, string>): HistoryEntry {
  const accessed = event.action === "accessed";
  const trend = event.entityType === "trend";
  const category = accessed
    ? trend
      ? "search"
      : "access"
    : event.action === "deleted"
      ? "delete"
      : event.action === "created"
        ? "create"
        : "update";
  const importance: HistoryImportance =
    event.importance ?? (accessed && event.entityType !== "assistant" && !trend ? "minor" : "normal");
  const entity = capitalize(event.entityType);
  const label = accessed ? (trend ? "Trend query searched" : `${entity} opened`) : `${entity} ${event.action}`;
  const projectName = event.projectName ?? (event.projectId ? projectNames.get(event.projectId) : undefined) ?? null;
  return { ...event, category, importance, label, source: "local", projectName };
}

const nonBlank = (value: unknown) => (typeof value === "string" && value.trim() ? value : null);

function fromProgressionEvent(
  event: ProgressionHistoryEvent,
  projectNames: ReadonlyMap<string, string>,
): HistoryEntry | null {
  if (event.status !== "awarded") return null;
  const kind = progressionHistoryKind(event.action);
  if (!kind) return null;
  const storedTitle = nonBlank(event.metadata.title);
  // A framework section's edit carries the field's key; people read its label.
  const title =
    storedTitle && event.action === "planning_narrative_updated"
      ? (builtinSectionLabel(storedTitle.trim()) ?? storedTitle)
      : storedTitle;
  const missionTitle = nonBlank(event.metadata.missionTitle);
  return {
    id: `progression:${event.fingerprint}:${event.occurredAt}`,
    action: kind.action,
    category: kind.category,
    entityType: kind.entityType,
    entityId: event.entityId || event.fingerprint,
    importance: kind.importance,
    label: kind.label,
    projectId: event.projectId ?? undefined,
    projectName: (event.projectId && projectNames.get(event.projectId)) ?? null,
    timestamp: event.occurredAt,
    title: title ? collapseWhiteSpace(title) : missionTitle ? missionTitle.trim() : kind.label || event.action,
    source: "progression",
  };
}

interface DerivedItem {
  id: string;
  createdAt: string;
  updatedAt: string;
}

// The created entry of a row and, once it changed, its updated entry, written
// out field by field into the list: a project holds thousands of rows, and
// spreading a shared part into each entry was most of the catalogue's time.
function pushDerived(
  entries: HistoryEntry[],
  entityType: string,
  item: DerivedItem,
  title: string,
  project: Project,
  createdImportance: HistoryImportance,
): void {
  const entity = capitalize(entityType);
  entries.push({
    id: `derived:${entityType}-created:${item.id}`,
    action: "created",
    category: "create",
    entityType,
    entityId: item.id,
    importance: createdImportance,
    label: `${entity} created`,
    projectId: project.id,
    projectName: project.name,
    timestamp: item.createdAt,
    title,
    source: "derived",
  });
  if (item.updatedAt === item.createdAt) return;
  entries.push({
    id: `derived:${entityType}-updated:${item.id}:${item.updatedAt}`,
    action: "updated",
    category: "update",
    entityType,
    entityId: item.id,
    importance: "normal",
    label: `${entity} updated`,
    projectId: project.id,
    projectName: project.name,
    timestamp: item.updatedAt,
    title,
    source: "derived",
  });
}

function assistantQueries(thread: AssistantThread, projectNames: ReadonlyMap<string, string>): HistoryEntry[] {
  const projectId = thread.projectContextProjectId;
  const projectName = projectId ? projectNames.get(projectId) : undefined;
  return thread.messages
    .filter((message) => message.role === "user")
    .map((message) => ({
      id: `assistant-query:${message.id}`,
      action: "accessed",
      category: "search",
      entityType: "assistant",
      entityId: message.id,
      importance: "normal",
      label: "AI query sent",
      threadId: thread.id,
      timestamp: message.createdAt,
      title: collapseWhiteSpace(message.content || thread.title),
      projectId: projectName !== undefined ? projectId! : undefined,
      projectName: projectName ?? null,
      source: "assistant",
    }));
}

const newestFirst = (entries: HistoryEntry[]) =>
  entries
    .map((entry, index) => ({ entry, index, time: timeOf(entry.timestamp) }))
    .sort((left, right) => right.time - left.time || left.index - right.index)
    .map(({ entry }) => entry);

// One text per list of texts, each led by its length so no two lists meet.
const tupleKey = (parts: readonly (string | undefined)[]) =>
  parts.map((part = "") => `${part.length}:${part}`).join("");

const sameIdentity = (left: HistoryEntry, right: HistoryEntry) =>
  left.entityType === right.entityType &&
  left.action === right.action &&
  (left.projectId ?? "") === (right.projectId ?? "") &&
  left.title === right.title &&
  left.timestamp === right.timestamp;

// Keeps the newest access per entity and drops exact repeats. A repeat is
// looked for only among the kept entries of the same entity: a large project
// derives thousands of entries, and a key text for each was most of the time.
export function dedupeHistoryEntries(entries: readonly HistoryEntry[]): HistoryEntry[] {
  return runToEnd(dedupeSteps(entries));
}

function* dedupeSteps(entries: readonly HistoryEntry[]): Generator<void, HistoryEntry[], void> {
  const sorted = newestFirst([...entries]);
  yield;
  const accessed = new Set<string>();
  const keptOfEntity = new Map<string, HistoryEntry[]>();
  const kept: HistoryEntry[] = [];
  for (const [index, entry] of sorted.entries()) {
    if (index > 0 && index % entriesPerStep === 0) yield;
    if (entry.category === "access") {
      const key = tupleKey([entry.entityType, entry.entityId, entry.projectId ?? ""]);
      if (accessed.has(key)) continue;
      accessed.add(key);
    }
    const same = keptOfEntity.get(entry.entityId);
    if (!same) keptOfEntity.set(entry.entityId, [entry]);
    else if (same.some((other) => sameIdentity(other, entry))) continue;
    else same.push(entry);
    kept.push(entry);
  }
  return kept;
}

export const buildHistoryCatalogue = (sources: HistorySources): HistoryEntry[] =>
  runToEnd(historyCatalogueSteps(sources));

// The catalogue as steps of a few thousand entries, for a page that builds a
// large workspace's a slice at a time (sliced-work.ts).
export function* historyCatalogueSteps(sources: HistorySources): Generator<void, HistoryEntry[], void> {
  const projectNames = new Map(sources.projects.map((project) => [project.id, project.name]));
  const entries: HistoryEntry[] = sources.storeEvents.map((event) => fromStoreEvent(event, projectNames));
  for (const event of sources.progressionEvents) {
    const entry = fromProgressionEvent(event, projectNames);
    if (entry) entries.push(entry);
  }
  for (const project of sources.projects) pushDerived(entries, "project", project, project.name, project, "major");
  let rows = 0;
  const step = () => ++rows % entriesPerStep === 0;
  for (const { project, notes, tasks } of sources.workspaces) {
    for (const note of notes) {
      pushDerived(entries, "note", note, note.title || "Untitled note", project, "major");
      if (step()) yield;
    }
    for (const task of tasks) {
      pushDerived(entries, "task", task, task.title, project, "normal");
      if (step()) yield;
    }
  }
  for (const thread of sources.threads) entries.push(...assistantQueries(thread, projectNames));
  // Entries about a note that still exists carry its current title, so a
  // renamed note is not listed under the name it had when it was opened.
  const noteTitles = new Map(
    sources.workspaces.flatMap(({ notes }) => notes.map((note) => [note.id, note.title || "Untitled note"] as const)),
  );
  const titled = entries.map((entry) => {
    const current = entry.entityType === "note" ? noteTitles.get(entry.entityId) : undefined;
    return current === undefined || current === entry.title ? entry : { ...entry, title: current };
  });
  yield;
  return yield* dedupeSteps(titled);
}
