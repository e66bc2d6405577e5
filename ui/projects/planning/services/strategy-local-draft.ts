// The strategy brief's local draft: edits not yet confirmed by the database,
// kept in browser storage per project so that a closed window or a failed save
// loses nothing. Storage failures are logged and otherwise ignored; an
// unreadable draft counts as none.
import { isPlainObject, nowIso } from "../../../data";
import type { StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { readStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";

export const strategyDraftKey = (projectId: string) => `tavorin:strategy-draft:v1:${projectId}`;

export function readStrategyDraft(projectId: string): StrategyWorkspace | null {
  try {
    const text = localStorage.getItem(strategyDraftKey(projectId));
    if (text === null) return null;
    const stored: unknown = JSON.parse(text);
    if (!isPlainObject(stored) || !isPlainObject(stored.context)) return null;
    return readStrategyWorkspace({ strategyWorkspace: stored.context });
  } catch (error) {
    console.warn("[planning workspace] could not read local strategy draft", error);
    return null;
  }
}

export function writeStrategyDraft(projectId: string, brief: StrategyWorkspace): void {
  try {
    localStorage.setItem(strategyDraftKey(projectId), JSON.stringify({ context: brief, updatedAt: nowIso() }));
  } catch (error) {
    console.warn("[planning workspace] could not persist local strategy draft", error);
  }
}

export function clearStrategyDraft(projectId: string): void {
  try {
    localStorage.removeItem(strategyDraftKey(projectId));
  } catch (error) {
    console.warn("[planning workspace] could not clear local strategy draft", error);
  }
}
