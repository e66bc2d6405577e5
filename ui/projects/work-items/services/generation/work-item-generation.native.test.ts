// A generation run through the real native Ollama proxy to a fake Ollama: what
// the server is asked, and the items read from a wrapped answer.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startFakeOllama, type FakeOllama } from "../../../../../testing/node/fake-ollama.js";
import { assistantSettingsDefaults, type Project } from "../../../../data";
import { useNativeWorkspace } from "../../../../testing/native-workspace";
import {
  briefMissingMessage,
  modelMissingMessage,
  projectNotLoadedMessage,
  runWorkItemGeneration,
  type GenerationRunInput,
} from "./work-item-generation";

const project: Project = {
  id: "project-1",
  name: "Apollo",
  description: "Moon landing",
  status: "active",
  experienceMode: "standard",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
  metadata: {},
} as Project;

const seven = Array.from({ length: 7 }, (_, i) => ({
  title: `Step ${i + 1}`,
  description: "Do it",
  priority: "high",
  effortPoints: "8",
}));

describe("work-item generation through the native Ollama proxy", () => {
  useNativeWorkspace();
  let fake: FakeOllama;
  beforeAll(async () => {
    fake = await startFakeOllama();
  });
  afterAll(() => fake.close());

  const input = (patch: Partial<GenerationRunInput> = {}): GenerationRunInput => ({
    kind: "task",
    count: 5,
    reasoningLevel: "medium",
    brief: "Plan the launch",
    scheduling: {
      setStartDateToday: true,
      includeDueTargetDates: true,
      includeFollowUpDates: false,
      today: "2026-03-10",
    },
    model: { provider: "ollama", modelId: "fake:1b" },
    settings: { ...assistantSettingsDefaults(), ollamaBaseUrl: fake.baseUrl },
    project,
    sources: { existingItems: [], narratives: [], documents: [] },
    narrativeIds: [],
    documentIds: ["doc-1"],
    ...patch,
  });

  it("sends the schema and sampling options and keeps five of seven wrapped items", async () => {
    const content = `<think>Seven is plenty.</think>\n\`\`\`json\n${JSON.stringify({ tasks: seven })}\n\`\`\``;
    fake.scriptChat([{ message: { role: "assistant", content }, done: true }]);
    const created = await runWorkItemGeneration(input());
    expect(created.map((item) => item.title)).toEqual(["Step 1", "Step 2", "Step 3", "Step 4", "Step 5"]);
    expect(created[0]).toMatchObject({ effortPoints: 8, startDate: "2026-03-10", status: "todo" });
    expect(created[0]!.metadata).toMatchObject({
      generatedTask: true,
      generatedModelId: "fake:1b",
      generatedModelProvider: "ollama",
      generatedKnowledgeDocumentIds: ["doc-1"],
      dateMode: "range",
    });
    const body = fake.requests.at(-1)!.body as Record<string, unknown>;
    expect(body).toMatchObject({ model: "fake:1b", stream: false, options: { temperature: 0.2, num_predict: 2600 } });
    expect(body.format).toMatchObject({ required: ["tasks"], properties: { tasks: { minItems: 1 } } });
    const messages = body.messages as { role: string; content: string }[];
    expect(messages.map((m) => m.role)).toEqual(["system", "user"]);
    expect(messages[1]!.content).toContain("[GENERATION BRIEF]\nPlan the launch");
  });

  it.each([
    [{ project: null }, projectNotLoadedMessage],
    [{ model: null }, modelMissingMessage],
    [{ brief: "   " }, briefMissingMessage("task")],
  ])("refuses before sending: %j", async (patch, sentence) => {
    const before = fake.requests.length;
    await expect(runWorkItemGeneration(input(patch as Partial<GenerationRunInput>))).rejects.toThrow(sentence);
    expect(fake.requests.length).toBe(before);
  });

  it("ends a cancelled run as an abort", async () => {
    fake.scriptChat([{ gate: true }, { message: { role: "assistant", content: "{}" }, done: true }]);
    const controller = new AbortController();
    const run = runWorkItemGeneration(input({ signal: controller.signal }));
    controller.abort();
    fake.release();
    await expect(run).rejects.toMatchObject({ name: "AbortError", message: "Work item generation cancelled." });
  });
});
