// Reading model answers of a generation run: wrappers around the JSON, more
// items than asked for, and the normalisation of scores, dates and likelihoods.
import { describe, expect, it } from "vitest";
import type { CreateTaskInput } from "../../../../data";
import {
  generationJsonText,
  noTaskListMessage,
  noUsableItemsMessage,
  parseGeneratedWorkItems,
} from "./work-item-generation-parser";
import { generatedCreateInputs } from "./work-item-generation-items";
import type { GenerationScheduling } from "./work-item-generation-prompts";

const noDates = { includeDueTargetDates: false, includeFollowUpDates: false, today: "2026-03-10" };
const withDates = { includeDueTargetDates: true, includeFollowUpDates: true, today: "2026-03-10" };
const items = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ title: `Task ${i + 1}`, description: "", priority: "high" }));

describe("generation answer text", () => {
  it.each([
    [
      "a think block and a fenced json block",
      `<think>\nPlan {"tasks": []} first.\n</think>\n\n\`\`\`json\n{"tasks":[{"title":"A"}]}\n\`\`\``,
    ],
    ["a Thinking block in another case", `<Thinking>hmm</THINKING>{"tasks":[{"title":"A"}]}`],
    ["a reasoning block and a bare fence", '<reasoning>x</reasoning>```\n{"tasks":[{"title":"A"}]}\n```'],
    ["prose around the object", `Here you go: {"tasks":[{"title":"A"}]} Hope this helps.`],
  ])("finds the JSON behind %s", (_, content) => {
    expect(JSON.parse(generationJsonText(content))).toEqual({ tasks: [{ title: "A" }] });
  });

  it("keeps the first five of seven items for a count of five", () => {
    const content = `<think>ok</think>\n\`\`\`json\n${JSON.stringify({ tasks: items(7) })}\n\`\`\``;
    const parsed = parseGeneratedWorkItems(content, "task", 5, noDates);
    expect(parsed.map((item) => item.title)).toEqual(["Task 1", "Task 2", "Task 3", "Task 4", "Task 5"]);
  });

  it("fails with the parser's message, a missing list or nothing usable", () => {
    expect(() => parseGeneratedWorkItems("not json", "task", 5, noDates)).toThrow(SyntaxError);
    expect(() => parseGeneratedWorkItems(`{"items":[]}`, "task", 5, noDates)).toThrow(noTaskListMessage);
    expect(() => parseGeneratedWorkItems(`["a"]`, "task", 5, noDates)).toThrow(noTaskListMessage);
    expect(() => parseGeneratedWorkItems(`{"tasks":[{"title":"  "},7,null]}`, "task", 5, noDates)).toThrow(
      noUsableItemsMessage,
    );
  });

  it("leaves markup in the answer as plain text", () => {
    const item = parseGeneratedWorkItems(
      `{"tasks":[{"title":"<img src=x onerror=alert(1)>","description":"<b>x</b>"}]}`,
      "task",
      1,
      noDates,
    )[0]!;
    expect(item.title).toBe("<img src=x onerror=alert(1)>");
  });
});

describe("generated task fields", () => {
  const one = (element: Record<string, unknown>, dates = noDates) =>
    parseGeneratedWorkItems(JSON.stringify({ tasks: [{ title: "T", ...element }] }), "task", 5, dates)[0]!;

  it.each([
    ["8", 8],
    [14, null],
    [2.6, 3],
    ["", null],
    [null, null],
    ["many", null],
    [0.4, null],
  ])("effortPoints %j becomes %j", (value, expected) => {
    expect(one({ effortPoints: value }).effortPoints).toBe(expected);
  });

  it("bounds impact to 1..10 and reads priority and owner", () => {
    expect(one({ impactScore: 10.4, priority: "CRITICAL", owner: "  Ada " })).toMatchObject({
      impactScore: 10,
      priority: "critical",
      owner: "Ada",
    });
    expect(one({ impactScore: 11, priority: "urgent" })).toMatchObject({ impactScore: null, priority: "medium" });
  });

  it("drops dates before today and fills due and target from each other", () => {
    expect(one({ dueDate: "2026-03-01" }, withDates)).toMatchObject({ dueDate: null, targetDate: null });
    expect(one({ targetDate: "2026-04-01" }, withDates)).toMatchObject({
      dueDate: "2026-04-01",
      targetDate: "2026-04-01",
    });
    expect(one({ dueDate: "2026-02-30", followUpDate: "2026-03-10" }, withDates)).toMatchObject({
      dueDate: null,
      followUpDate: "2026-03-10",
    });
    expect(one({ dueDate: "2026-04-01", followUpDate: "2026-04-02" }, noDates)).toMatchObject({
      dueDate: null,
      targetDate: null,
      followUpDate: null,
    });
  });
});

describe("generated risks", () => {
  const risk = (element: Record<string, unknown>) =>
    parseGeneratedWorkItems(JSON.stringify({ tasks: [element] }), "risk", 5, noDates)[0]!;

  it.each([
    ["Almost_Certain", "extremely_likely", 5],
    ["high", "possible", 3],
    ["Rare", "rare", 1],
    [undefined, "possible", 3],
  ])("likelihood %s stores %s with %i points", (likelihood, stored, points) => {
    expect(risk({ title: "R", likelihood })).toMatchObject({ likelihood: stored, effortPoints: points });
  });

  it("takes the name and description from their fallbacks", () => {
    expect(
      risk({
        riskName: "Vendor slips",
        description: "Late parts",
        residualLikelihood: "LIKELY",
        residualImpactScore: "4",
      }),
    ).toMatchObject({
      title: "Vendor slips",
      description: "Late parts",
      riskDescription: "Late parts",
      residualLikelihood: "likely",
      residualImpactScore: 4,
      priority: "medium",
    });
  });
});

describe("created work items", () => {
  const provenance = {
    projectId: "project-1",
    modelId: "llama3",
    modelProvider: "ollama",
    narrativeIds: ["n1"],
    documentIds: ["d1"],
    now: 1000,
  };
  const scheduling = (patch: Partial<GenerationScheduling>): GenerationScheduling => ({
    setStartDateToday: false,
    includeDueTargetDates: false,
    includeFollowUpDates: false,
    today: "2026-03-10",
    ...patch,
  });

  it("gives a task with only a target date its due date in target mode", () => {
    const on = scheduling({ includeDueTargetDates: true });
    const parsed = parseGeneratedWorkItems(
      `{"tasks":[{"title":"A","targetDate":"2026-04-01"},{"title":"B"}]}`,
      "task",
      5,
      { ...on },
    );
    const [a, b] = generatedCreateInputs("task", parsed, on, provenance) as [CreateTaskInput, CreateTaskInput];
    expect(a).toMatchObject({ dueDate: "2026-04-01", startDate: null, sortOrder: 1000, status: "todo" });
    expect(a.metadata).toMatchObject({
      dateMode: "target",
      targetDate: "2026-04-01",
      generatedTask: true,
      workItemType: "task",
    });
    expect(b.sortOrder).toBe(1001);
    expect(b.metadata).not.toHaveProperty("dateMode");
    expect(a.metadata).not.toHaveProperty("appliedArtifactIds");
  });

  it("starts a task today in range mode when asked, without a due date", () => {
    const on = scheduling({ setStartDateToday: true });
    const a = generatedCreateInputs(
      "task",
      parseGeneratedWorkItems(`{"tasks":[{"title":"A"}]}`, "task", 5, on),
      on,
      provenance,
    )[0]!;
    expect(a).toMatchObject({ startDate: "2026-03-10", dueDate: null });
    expect(a.metadata).toMatchObject({ dateMode: "range", targetDate: null });
  });

  it("stores a risk's fields in its metadata with its provenance", () => {
    const parsed = parseGeneratedWorkItems(
      `{"tasks":[{"title":"R","likelihood":"Almost_Certain","mitigation":" Buffer ","impactScore":8}]}`,
      "risk",
      5,
      noDates,
    );
    const r = generatedCreateInputs("risk", parsed, scheduling({}), provenance)[0]!;
    expect(r).toMatchObject({ effortPoints: 5, impactScore: 8, priority: "medium" });
    expect(r.metadata).toEqual({
      riskDescription: "",
      riskLikelihood: "extremely_likely",
      mitigation: "Buffer",
      evaluation: "",
      residualRiskImpactScore: null,
      residualRiskLikelihood: "possible",
      workItemType: "risk",
      generatedKnowledgeDocumentIds: ["d1"],
      generatedPlanningNarrativeIds: ["n1"],
      generatedModelId: "llama3",
      generatedModelProvider: "ollama",
      generatedTask: true,
    });
  });
});
