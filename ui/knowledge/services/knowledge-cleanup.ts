// A deleted project's vector chunks (in tables without foreign keys) and its
// saved item order go with it. The shell registers this once at start-up.
import { addProjectDeletionHook, type DeletedProject } from "../../data";
import { knowledgeVectorIndex } from "./knowledge-vector-index";

export function removeProjectKnowledgeIndex({ projectId }: DeletedProject): void {
  void knowledgeVectorIndex.deleteProject(projectId).catch((error) => {
    console.warn("Could not remove a deleted project's semantic vector index.", error);
  });
}

export function registerKnowledgeCleanup(): () => void {
  return addProjectDeletionHook(removeProjectKnowledgeIndex);
}
