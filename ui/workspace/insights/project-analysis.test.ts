import { describe, expect, it } from "vitest";
import type { Document } from "../../data";
import { artifactOf, narrativeOf, taskOf } from "./insight-fixtures";
import { buildNarrativeContext, emptyNarrativeContext } from "./narrative-context";
import {
  AnalysisGenerationParseError,
  analysisResultsOf,
  analysisUserPrompt,
  buildAnalysisCards,
  keyTerms,
  parseAnalysisAnswer,
} from "./project-analysis";

const documentOf = (id: string, fields: Partial<Document> = {}): Document => ({
  id,
  projectId: "p",
  name: `Doc ${id}`,
  filePath: "",
  mimeType: "text/plain",
  kind: "text" as Document["kind"],
  extractedText: "",
  summary: "",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
  ...fields,
});

describe("analysis cards", () => {
  it("makes six cards of eight artifacts and of eight documents the six newest", () => {
    const artifacts = Array.from({ length: 8 }, (_, index) => artifactOf(`a${index}`));
    const documents = Array.from({ length: 8 }, (_, index) =>
      documentOf(`d${index}`, { updatedAt: `2026-01-0${index + 1}T00:00:00.000Z` }),
    );
    const cards = buildAnalysisCards({ documents, artifacts, tasks: [], context: emptyNarrativeContext });
    expect(cards.filter((card) => card.source === "artifact").map((card) => card.id)).toEqual(
      ["a0", "a1", "a2", "a3", "a4", "a5"].map((id) => `artifact:${id}`),
    );
    expect(cards.filter((card) => card.source === "knowledge").map((card) => card.id)).toEqual(
      ["d7", "d6", "d5", "d4", "d3", "d2"].map((id) => `knowledge:${id}`),
    );
  });

  it("calls an empty document reference material", () => {
    const [card] = buildAnalysisCards({
      documents: [documentOf("d", { name: "Brief.pdf" })],
      artifacts: [],
      tasks: [],
      context: emptyNarrativeContext,
    });
    expect(card!.summary).toBe('"Brief.pdf" is reference material for this project.');
  });

  it("writes a document's summary and alignment from its text and the narratives", () => {
    const context = buildNarrativeContext([
      narrativeOf("n", "Our scope is solar panels in rural markets. A key risk is grid access."),
    ]);
    const [card] = buildAnalysisCards({
      documents: [
        documentOf("d", {
          extractedText: "Solar panels sell in rural markets. Solar panels need grid access. Margins are thin.",
        }),
      ],
      artifacts: [],
      tasks: [],
      context,
    });
    expect(card!.summary).toBe(
      "Solar panels sell in rural markets. Solar panels need grid access. Key terms: solar, panels, sell.",
    );
    expect(card!.interpretation).toBe(
      "Alignment is strong via shared themes: solar panels, rural markets, grid access. Scope checkpoint: Our scope is solar panels in rural markets.",
    );
    expect(card!.risks).toBe(
      "Narrative risks include A key risk is grid access.. If solar is not reflected in active mitigations, exposure may be understated.",
    );
  });

  it("counts an artifact's linked tasks", () => {
    const tasks = [
      taskOf("t1", { status: "done", metadata: { appliedArtifactIds: ["b"] } }),
      taskOf("t2", { metadata: { appliedArtifactIds: ["b"] } }),
      taskOf("t3"),
    ];
    const [card] = buildAnalysisCards({
      documents: [],
      artifacts: [artifactOf("b", "kanban_board", "Launch")],
      tasks,
      context: emptyNarrativeContext,
    });
    expect(card!.summary).toBe(
      '"Launch" is a kanban board used to run delivery work. Launch. 2 linked tasks: 1 done, 0 in progress, 1 open (50% complete).',
    );
    expect(card!.opportunities).toBe(
      "Prioritize high-value outcomes across 1 open and 0 in-progress tasks. Add acceptance criteria and ownership to improve execution quality. Create a strategy narrative to drive better prioritization.",
    );
  });

  it("takes key terms by frequency, ties in order of appearance", () => {
    expect(keyTerms("delta alpha beta alpha beta gamma project project project")).toEqual(["alpha", "beta", "delta"]);
  });
});

describe("reading an analysis answer", () => {
  const ids = ["knowledge:d", "artifact:b"];
  const entry = (id: string) => ({ id, summary: `S ${id}`, alignment: "A", risks: "R", opportunities: "O" });

  it("keeps the covered cards of a partial answer and stamps only those", () => {
    const answer = parseAnalysisAnswer(
      `<think>x</think>\`\`\`json\n{"items":[${JSON.stringify({ ...entry("artifact:b"), id: " artifact:b " })}, {"id":"knowledge:d","summary":" "}]}\n\`\`\``,
      ids,
    );
    const results = analysisResultsOf(answer, {
      generatedAt: "2026-01-01T00:00:00.000Z",
      modelValue: "ollama::m",
      reasoningLevel: "high",
    });
    expect(Object.keys(results)).toEqual(["artifact:b"]);
    const cards = buildAnalysisCards({
      documents: [documentOf("d")],
      artifacts: [artifactOf("b")],
      tasks: [],
      context: emptyNarrativeContext,
      results,
    });
    expect(cards.map((card) => [card.summary.slice(0, 8), card.generatedAt ?? null])).toEqual([
      ['"Doc d" ', null],
      ["S artifa", "2026-01-01T00:00:00.000Z"],
    ]);
  });

  it.each([
    ["ids that match no card", JSON.stringify({ items: [entry("knowledge:other")] })],
    ["no object", "I could not do that."],
    ["invalid JSON", "{ items: [ }"],
    ["no items array", '{"results": []}'],
  ])("refuses %s", (_, answer) => {
    expect(() => parseAnalysisAnswer(answer, ids)).toThrow(AnalysisGenerationParseError);
    expect(() => parseAnalysisAnswer(answer, ids)).toThrow("The model did not return usable analysis JSON.");
  });

  it("briefs the model on the project, the planning context and each source", () => {
    const cards = buildAnalysisCards({
      documents: [documentOf("d")],
      artifacts: [],
      tasks: [],
      context: emptyNarrativeContext,
    });
    const prompt = analysisUserPrompt({
      projectName: "",
      projectDescription: "",
      tasks: [taskOf("t", { status: "done" })],
      narratives: [],
      cards,
    });
    expect(prompt).toContain(
      "[PROJECT]\nName: Current project\nDescription: (empty)\nTasks: 1; 1 done, 0 in progress, 0 open.\n\n[PLANNING CONTEXT]\nNo strategy frameworks available.",
    );
    expect(prompt).toContain(
      'SOURCE ID: knowledge:d\nTitle: Doc d\nType: Knowledge base documents / KB\nSource context: "Doc d" is reference material for this project.',
    );
  });
});
