// The knowledge search other parts read, and the index refresh they ask for,
// over the one vector index. The index's code loads on the first call, so
// registering these at start-up costs the first frame nothing.
import type { KnowledgeIndexSync } from "../../workspace/knowledge-index-sync";
import type { KnowledgeSearch } from "../../workspace/knowledge-search";

const vectorIndex = async () => (await import("./knowledge-vector-index")).knowledgeVectorIndex;

export const knowledgeSearch: KnowledgeSearch = {
  searchForChat: async (...args) => (await vectorIndex()).searchForChat(...args),
  searchPlanning: async (...args) => (await vectorIndex()).searchPlanning(...args),
};

export const knowledgeIndexSync: KnowledgeIndexSync = {
  syncProject: async (...args) => (await vectorIndex()).syncProject(...args),
  syncProjectPlanning: async (...args) => (await vectorIndex()).syncProjectPlanning(...args),
};
