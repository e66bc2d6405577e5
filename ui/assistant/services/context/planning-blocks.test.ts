import { describe, expect, it } from "vitest";
import { builtinTemplateById, type FrameworkBundle } from "../../../data";
import type { ContextSearchIndex } from "./context-types";
import { prepareSectionMatches, retrievePlanning } from "./planning-blocks";

const template = builtinTemplateById("template-opord")!;

// A framework whose title the retrieval reads only for the blocks it makes,
// counted in `reads`.
function order(index: number, reads: number[], title = `Order ${index}`): FrameworkBundle {
  const instance = {
    id: `fw-${index}`,
    templateId: template.id,
    projectId: "project-1",
    noteId: null,
    title,
    createdAt: "",
    updatedAt: "",
  };
  const sections = { "situation.enemy_forces": "Two rival marinas.", "situation.assumptions": "Owners book online." };
  return {
    get instance() {
      reads[index] = (reads[index] ?? 0) + 1;
      return instance;
    },
    template: { ...template, isBuiltin: true, createdAt: "", updatedAt: "" },
    sections: Object.entries(sections).map(([sectionKey, content], at) => ({
      id: `s-${index}-${at}`,
      instanceId: instance.id,
      sectionKey,
      content,
      sortOrder: at,
      metadata: {},
      createdAt: "",
      updatedAt: "",
    })),
  };
}

const index: ContextSearchIndex = {
  searchForChat: async () => [],
  searchPlanning: async () => {
    throw new Error("five blocks were found; the planning index is not asked");
  },
};

const retrieve = (frameworks: FrameworkBundle[]) =>
  retrievePlanning({
    mode: "smart",
    selectors: ["risks", "assumptions"],
    projectId: "project-1",
    query: "What are the risks?",
    frameworks,
    scqaEntries: [],
    narratives: [],
    index,
  });

describe("smart planning retrieval of a large project", () => {
  it("stops reading frameworks once five distinct blocks are in", async () => {
    const reads: number[] = [];
    const frameworks = Array.from({ length: 30 }, (_, at) => order(at, reads));
    prepareSectionMatches(frameworks);
    reads.length = 0;
    const blocks = await retrieve(frameworks);
    expect(blocks.map((block) => `${block.title}: ${block.content}`)).toEqual([
      "Order 0: Two rival marinas.",
      "Order 0: Owners book online.",
      "Order 1: Two rival marinas.",
      "Order 1: Owners book online.",
      "Order 2: Two rival marinas.",
    ]);
    // Every framework used to be cut and compared on every send.
    expect(reads.slice(3).filter(Boolean)).toEqual([]);
  });

  it("reads on past repeated blocks until five differ", async () => {
    const reads: number[] = [];
    const frameworks = Array.from({ length: 30 }, (_, at) => order(at, reads, at < 10 ? "Same order" : `Order ${at}`));
    const blocks = await retrieve(frameworks);
    expect(blocks.map((block) => block.title)).toEqual([
      "Same order",
      "Same order",
      "Order 10",
      "Order 10",
      "Order 11",
    ]);
    expect(reads.slice(12).filter(Boolean)).toEqual([]);
  });
});
