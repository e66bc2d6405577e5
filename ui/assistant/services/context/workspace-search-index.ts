// The knowledge search as retrieval asks it, through the workspace's
// registered search.
import { searchForChat, searchPlanning } from "../../../workspace/knowledge-search";
import type { ContextSearchIndex } from "./context-types";

export const workspaceSearchIndex: ContextSearchIndex = { searchForChat, searchPlanning };
