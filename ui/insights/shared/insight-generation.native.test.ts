// @vitest-environment jsdom
// The recommendation and analysis runs through the real native Ollama proxy to
// a fake Ollama: what the model is asked, what is stored from a usable answer,
// and that an unusable, failed or cancelled run stores nothing.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startFakeOllama, type FakeOllama } from "../../../testing/node/fake-ollama.js";
import { assistantSettingsDefaults } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { loadAiRecommendations, saveAiRecommendations } from "../../workspace/insights/ai-recommendations";
import { artifactOf, taskOf } from "../../workspace/insights/insight-fixtures";
import { emptyNarrativeContext } from "../../workspace/insights/narrative-context";
import {
  analysisGenerationKey,
  analysisResultsKey,
  buildAnalysisCards,
  loadAnalysisGeneration,
  loadAnalysisResults,
} from "../../workspace/insights/project-analysis";
import { generateAnalysis } from "../analysis/analysis-generation";
import { generateRecommendations } from "../recommendations/recommendations-generation";

const digest = {
  projectName: "Harbour",
  projectDescription: "",
  planningNarratives: [],
  actionItems: [],
  tasks: [taskOf("t", { title: "Dredge" })],
  newsFeedSourceCount: 0,
  newsFeedKeywords: [],
  trendKeywords: [],
  progressLastGeneratedAt: null,
  analysisLastGeneratedAt: null,
  knowledgeDocumentCount: 0,
  notesCount: 0,
};
const answer = (content: string) => [{ message: { role: "assistant", content }, done: true }];

describe("insight generation through the native Ollama proxy", () => {
  useNativeWorkspace();
  let fake: FakeOllama;
  beforeAll(async () => {
    fake = await startFakeOllama();
  });
  afterAll(() => fake.close());
  afterEach(() => localStorage.clear());

  const settings = () => ({ ...assistantSettingsDefaults(), ollamaBaseUrl: fake.baseUrl });
  const recommendationRun = (signal = new AbortController().signal) =>
    generateRecommendations({
      projectId: "p",
      digest,
      sourceCount: 0,
      settings: settings(),
      modelValue: "ollama::fake:1b",
      reasoningLevel: "high",
      signal,
      onProgress: () => undefined,
    });

  it("stores the items of a fenced answer and sends the schema and sampling options", async () => {
    const items = [
      { category: "Tasks", title: "Date the dredging", detail: "Give it a due date.", relatedInsightPanel: "none" },
    ];
    fake.scriptChat(answer(`<think>hm</think>\n\`\`\`json\n${JSON.stringify({ recommendations: items })}\n\`\`\``));
    await recommendationRun();
    expect(loadAiRecommendations("p")!.items).toEqual([
      { category: "Tasks", title: "Date the dredging", detail: "Give it a due date." },
    ]);
    const body = fake.requests.at(-1)!.body as {
      format: { required: string[] };
      options: Record<string, number>;
      messages: Array<{ content: string }>;
    };
    expect(body.format.required).toEqual(["recommendations"]);
    expect(body.options).toMatchObject({ temperature: 0.25, num_predict: 2800 });
    expect(body.messages[1]!.content).toContain("[TASKS]\n- Dredge | status=todo");
  });

  it("keeps the previous list when an answer fails to parse or a run is cancelled", async () => {
    const previous = {
      generatedAt: "2026-01-01T00:00:00.000Z",
      lastGeneratedAt: null,
      items: [{ category: "a", title: "b", detail: "c" }],
      modelValue: "",
      reasoningLevel: "high" as const,
    };
    saveAiRecommendations("p", previous);
    fake.scriptChat(answer("[1, 2, 3]"));
    await expect(recommendationRun()).rejects.toThrow("Missing recommendations array in model output.");
    const cancelled = new AbortController();
    fake.scriptChat(answer(JSON.stringify({ recommendations: [{ category: "x", title: "y", detail: "z" }] })));
    const run = recommendationRun(cancelled.signal);
    cancelled.abort();
    await expect(run).rejects.toThrow();
    expect(loadAiRecommendations("p")!.items).toEqual(previous.items);
  });

  const cards = () =>
    buildAnalysisCards({
      documents: [],
      artifacts: [artifactOf("b"), artifactOf("g", "gantt_chart")],
      tasks: [],
      context: emptyNarrativeContext,
    });
  const analysisRun = () =>
    generateAnalysis({
      projectId: "p",
      projectName: "Harbour",
      projectDescription: "",
      tasks: [],
      narratives: [],
      cards: cards(),
      settings: settings(),
      modelValue: "ollama::fake:1b",
      reasoningLevel: "medium",
      signal: new AbortController().signal,
      onProgress: () => undefined,
    });

  it("stores nothing and records no run for an unusable analysis answer", async () => {
    fake.scriptChat(answer("Sorry, no JSON today."));
    expect(await analysisRun()).toBe("unusable");
    expect(localStorage.getItem(analysisResultsKey)).toBeNull();
    expect(localStorage.getItem(analysisGenerationKey)).toBeNull();
    const body = fake.requests.at(-1)!.body as { format: { required: string[] }; options: Record<string, number> };
    expect(body.format.required).toEqual(["items"]);
    expect(body.options).toMatchObject({ temperature: 0.25, num_predict: 3200 });
  });

  it("stamps only the cards a partial answer covered and records the run", async () => {
    fake.scriptChat(
      answer(
        JSON.stringify({ items: [{ id: "artifact:g", summary: "S", alignment: "A", risks: "R", opportunities: "O" }] }),
      ),
    );
    expect(await analysisRun()).toBe("complete");
    expect(Object.keys(loadAnalysisResults("p"))).toEqual(["artifact:g"]);
    expect(loadAnalysisGeneration("p")).toMatchObject({ modelValue: "ollama::fake:1b", reasoningLevel: "medium" });
    expect(loadAnalysisGeneration("p").lastGeneratedAt).toMatch(/Z$/);
  });
});
