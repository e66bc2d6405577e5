// What other features keep about a project outside the workspace database (the
// framework version histories in browser storage, for one) is removed by hooks
// those features register here at start-up. The data layer calls them after the
// project and its rows are gone; a hook that fails is logged and the others
// still run, since the project itself is deleted by then.

export interface DeletedProject {
  projectId: string;
  // The framework instances that belonged to the project.
  frameworkInstanceIds: readonly string[];
}

export type ProjectDeletionHook = (deleted: DeletedProject) => void;

export const projectCleanupWarning = "Could not remove the data kept for a deleted project.";

const hooks = new Set<ProjectDeletionHook>();

// Registers the hook once however often it is called; answers its removal.
export function addProjectDeletionHook(hook: ProjectDeletionHook): () => void {
  hooks.add(hook);
  return () => {
    hooks.delete(hook);
  };
}

export function runProjectDeletionHooks(deleted: DeletedProject): void {
  for (const hook of hooks) {
    try {
      hook(deleted);
    } catch (error) {
      console.warn(projectCleanupWarning, error);
    }
  }
}
