// The knowledge base's semantic search as every part reads it: the passages
// near a question for a chat's grounding, and the planning sections near a
// text. The knowledge part implements it over its vector index and the shell
// registers that at start-up, so a part that grounds an answer needs neither
// the knowledge part nor its index's code until it searches.
export type KnowledgeSourceType = "note" | "document" | "planning";

// The embedding provider's credentials and address for this search; the
// stored vector settings pick the provider.
export interface KnowledgeSearchOptions {
  openAiApiKey?: string;
  ollamaBaseUrl?: string;
}

export interface KnowledgeChatFilters {
  maxResults?: number;
  sourceType?: KnowledgeSourceType;
  sourceIds?: readonly string[];
}

export interface KnowledgeChatMatch {
  id: string;
  title: string;
  snippet: string;
  sourceType: KnowledgeSourceType;
  distance: number;
}

export interface KnowledgePlanningMatch {
  id: string;
  title: string;
  snippet: string;
  sectionKey: string;
  sectionLabel: string;
  distance: number;
}

export interface KnowledgeSearch {
  searchForChat(
    projectId: string,
    query: string,
    options?: KnowledgeSearchOptions,
    filters?: KnowledgeChatFilters,
  ): Promise<KnowledgeChatMatch[]>;
  // Only the sections whose keys end in one of sectionKeys, when any are given.
  searchPlanning(
    projectId: string,
    query: string,
    options?: KnowledgeSearchOptions,
    sectionKeys?: readonly string[],
  ): Promise<KnowledgePlanningMatch[]>;
}

export const knowledgeSearchMissing = "The knowledge search is not available.";

let registered: KnowledgeSearch | null = null;

// Returns the function that takes this registration back.
export function registerKnowledgeSearch(search: KnowledgeSearch): () => void {
  registered = search;
  return () => {
    if (registered === search) registered = null;
  };
}

// An empty answer would read as "nothing relevant", so a search nobody
// registered fails instead.
function registeredSearch(): KnowledgeSearch {
  if (!registered) throw new Error(knowledgeSearchMissing);
  return registered;
}

export async function searchForChat(
  projectId: string,
  query: string,
  options?: KnowledgeSearchOptions,
  filters?: KnowledgeChatFilters,
): Promise<KnowledgeChatMatch[]> {
  return registeredSearch().searchForChat(projectId, query, options, filters);
}

export async function searchPlanning(
  projectId: string,
  query: string,
  options?: KnowledgeSearchOptions,
  sectionKeys?: readonly string[],
): Promise<KnowledgePlanningMatch[]> {
  return registeredSearch().searchPlanning(projectId, query, options, sectionKeys);
}
