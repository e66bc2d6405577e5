// What planning keeps in browser storage for a project (its framework order and
// the version histories of its frameworks) goes when the project is deleted.
// The shell registers this once at start-up.
import { addProjectDeletionHook, type DeletedProject } from "../../data";
import { removeFrameworkOrder } from "./framework-order";
import { removeVersionHistories } from "./framework-versions";

export function removeProjectPlanningState({ projectId, frameworkInstanceIds }: DeletedProject): void {
  removeVersionHistories(frameworkInstanceIds);
  removeFrameworkOrder(projectId);
}

export function registerPlanningCleanup(): () => void {
  return addProjectDeletionHook(removeProjectPlanningState);
}
