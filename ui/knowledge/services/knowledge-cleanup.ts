// A deleted project's vector chunks (in tables without foreign keys) and its
// saved item order go with it. The shell registers this once at start-up; the
// vector index's code loads only when a project is deleted, so the first frame
// does not wait for it.
import { addProjectDeletionHook, type DeletedProject } from "../../data";

export function removeProjectKnowledgeIndex({ projectId }: DeletedProject): void {
  void import("./knowledge-vector-index")
    .then(({ knowledgeVectorIndex }) => knowledgeVectorIndex.deleteProject(projectId))
    .catch((error) => {
      console.warn("Could not remove a deleted project's semantic vector index.", error);
    });
}

export function registerKnowledgeCleanup(): () => void {
  return addProjectDeletionHook(removeProjectKnowledgeIndex);
}
