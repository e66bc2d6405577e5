// A deleted project's overview layout goes with it, whichever page deleted it.
// The shell registers this once at start-up.
import { addProjectDeletionHook, type DeletedProject } from "../../../data";
import { removeProjectOverviewLayout } from "./project-overview-layout";

export const removeProjectOverviewState = ({ projectId }: DeletedProject) => removeProjectOverviewLayout(projectId);

export function registerProjectOverviewCleanup(): () => void {
  return addProjectDeletionHook(removeProjectOverviewState);
}
