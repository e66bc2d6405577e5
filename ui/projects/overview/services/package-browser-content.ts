// The content of a project kept in browser local storage rather than the
// database: assistant chats, framework versions, the insights caches and the
// overview layout. An import writes it only after its rows are in, so a failed
// import leaves it untouched.
import {
  isPlainObject,
  progressNotesStorageKey,
  readStoredJson,
  recommendationsStorageKey,
  writeStoredJson,
} from "../../../data";
import { assistantStoreChangedEvent, assistantStoreKey } from "../../../ai";
import {
  frameworkKinds,
  removeVersionHistories,
  writeVersionHistory,
} from "../../../workspace/planning/framework-versions";
import { normalizeProjectOverviewLayout, writeProjectOverviewLayout } from "./project-overview-layout";
import { belongsToProject, type ProjectExportSnapshot } from "./package-snapshot";

const readJson = (key: string): unknown => readStoredJson(key) ?? null;

function writeJson(key: string, value: unknown): void {
  if (!writeStoredJson(key, value)) console.warn("Could not keep imported content in browser storage.");
}

function setProjectEntry(key: string, projectId: string, entry: unknown): void {
  const stored = readJson(key);
  const next = isPlainObject(stored) ? { ...stored } : {};
  if (entry === null || entry === undefined) delete next[projectId];
  else next[projectId] = entry;
  writeJson(key, next);
}

// The store keeps its own shape ({"state": {"threads"}, "version"}); only the
// thread list changes, and the assistant pages hear of it.
function updateThreads(change: (threads: unknown[]) => unknown[]): void {
  const stored = readJson(assistantStoreKey);
  const store = isPlainObject(stored) ? stored : { state: {}, version: 0 };
  const state = isPlainObject(store.state) ? store.state : {};
  const threads = Array.isArray(state.threads) ? state.threads : [];
  writeJson(assistantStoreKey, { ...store, state: { ...state, threads: change(threads) } });
  window.dispatchEvent(new Event(assistantStoreChangedEvent));
}

const isProjectThread = (thread: unknown, projectId: string) =>
  isPlainObject(thread) &&
  belongsToProject(
    {
      projectContextProjectId:
        typeof thread.projectContextProjectId === "string" ? thread.projectContextProjectId : null,
      initialProjectContextProjectId:
        typeof thread.initialProjectContextProjectId === "string" ? thread.initialProjectContextProjectId : null,
    } as Parameters<typeof belongsToProject>[0],
    projectId,
  );

export function removeProjectBrowserContent(projectId: string, frameworkInstanceIds: readonly string[]): void {
  removeVersionHistories(frameworkInstanceIds);
  updateThreads((threads) => threads.filter((thread) => !isProjectThread(thread, projectId)));
}

export function restoreBrowserContent(snapshot: ProjectExportSnapshot, projectId: string): void {
  for (const kind of frameworkKinds)
    for (const [instanceId, history] of Object.entries(snapshot.planning.versions[kind] ?? {}))
      writeVersionHistory(kind, instanceId, history);
  const { insights } = snapshot;
  if (insights.recommendations) setProjectEntry(recommendationsStorageKey, projectId, insights.recommendations);
  if (Object.keys(insights.progressNotes).length > 0)
    setProjectEntry(progressNotesStorageKey, projectId, insights.progressNotes);
  if (snapshot.overview.dashboardStacks.length > 0)
    writeProjectOverviewLayout(projectId, normalizeProjectOverviewLayout(projectId, snapshot.overview.dashboardStacks));
  if (snapshot.chats.length > 0) updateThreads((threads) => [...snapshot.chats, ...threads]);
}
