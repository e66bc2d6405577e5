// The strategy brief's local draft: edits not yet confirmed by the database,
// kept in browser storage per project so that a closed window or a failed save
// loses nothing. Failed writes are logged and otherwise ignored; an
// unreadable draft counts as none.
import { isPlainObject, nowIso, readStoredJson, removeStored, writeStoredJson, storageKeys } from "../../../data";
import type { StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { readStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";

export const strategyDraftKey = storageKeys.strategyDraft;

export function readStrategyDraft(projectId: string): StrategyWorkspace | null {
  const stored = readStoredJson(strategyDraftKey(projectId));
  if (!isPlainObject(stored) || !isPlainObject(stored.context)) return null;
  return readStrategyWorkspace({ strategyWorkspace: stored.context });
}

export function writeStrategyDraft(projectId: string, brief: StrategyWorkspace): void {
  if (!writeStoredJson(strategyDraftKey(projectId), { context: brief, updatedAt: nowIso() }))
    console.warn("[planning workspace] could not persist local strategy draft");
}

export function clearStrategyDraft(projectId: string): void {
  if (!removeStored(strategyDraftKey(projectId)))
    console.warn("[planning workspace] could not clear local strategy draft");
}
