import { afterEach, describe, expect, it, vi } from "vitest";
import {
  knowledgeIndexSyncMissing,
  registerKnowledgeIndexSync,
  syncProjectKnowledge,
  syncProjectPlanningIndex,
  type KnowledgeIndexSync,
} from "./knowledge-index-sync";

describe("the knowledge index refresh registration", () => {
  let unregister: (() => void) | null = null;
  afterEach(() => unregister?.());

  it("hands each refresh to the registered index, and fails when none is registered", async () => {
    await expect(syncProjectKnowledge("p1", [], [])).rejects.toThrow(knowledgeIndexSyncMissing);
    const sync: KnowledgeIndexSync = { syncProject: vi.fn(async () => {}), syncProjectPlanning: vi.fn(async () => {}) };
    unregister = registerKnowledgeIndexSync(sync);
    await syncProjectKnowledge("p1", [], [], { ollamaBaseUrl: "http://127.0.0.1:1" });
    await syncProjectPlanningIndex("p1", [], []);
    expect(sync.syncProject).toHaveBeenCalledWith("p1", [], [], { ollamaBaseUrl: "http://127.0.0.1:1" });
    expect(sync.syncProjectPlanning).toHaveBeenCalledWith("p1", [], [], undefined);
  });
});
