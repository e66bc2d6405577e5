// Keeping the knowledge index current for a part that searches it: a
// project's notes and documents, and its filled planning sections, indexed
// again where they changed. The knowledge part implements it over its vector
// index and the shell registers that at start-up, beside the search.
import type { Document, FrameworkBundle, Note, ScqaEntry } from "../data";
import type { KnowledgeSearchOptions } from "./knowledge-search";

export interface KnowledgeIndexSync {
  syncProject(
    projectId: string,
    notes: readonly Note[],
    documents: readonly Document[],
    options?: KnowledgeSearchOptions,
  ): Promise<void>;
  syncProjectPlanning(
    projectId: string,
    frameworks: readonly FrameworkBundle[],
    scqaEntries: readonly ScqaEntry[],
    options?: KnowledgeSearchOptions,
  ): Promise<void>;
}

export const knowledgeIndexSyncMissing = "The knowledge index cannot be brought up to date here.";

let registered: KnowledgeIndexSync | null = null;

// Returns the function that takes this registration back.
export function registerKnowledgeIndexSync(sync: KnowledgeIndexSync): () => void {
  registered = sync;
  return () => {
    if (registered === sync) registered = null;
  };
}

function registeredSync(): KnowledgeIndexSync {
  if (!registered) throw new Error(knowledgeIndexSyncMissing);
  return registered;
}

export async function syncProjectKnowledge(
  projectId: string,
  notes: readonly Note[],
  documents: readonly Document[],
  options?: KnowledgeSearchOptions,
): Promise<void> {
  return registeredSync().syncProject(projectId, notes, documents, options);
}

export async function syncProjectPlanningIndex(
  projectId: string,
  frameworks: readonly FrameworkBundle[],
  scqaEntries: readonly ScqaEntry[],
  options?: KnowledgeSearchOptions,
): Promise<void> {
  return registeredSync().syncProjectPlanning(projectId, frameworks, scqaEntries, options);
}
