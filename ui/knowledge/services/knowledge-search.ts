// The knowledge search other parts read, over the one vector index. The index's
// code loads on the first search, so registering this at start-up costs the
// first frame nothing.
import type { KnowledgeSearch } from "../../workspace/knowledge-search";

const vectorIndex = async () => (await import("./knowledge-vector-index")).knowledgeVectorIndex;

export const knowledgeSearch: KnowledgeSearch = {
  searchForChat: async (...args) => (await vectorIndex()).searchForChat(...args),
  searchPlanning: async (...args) => (await vectorIndex()).searchPlanning(...args),
};
