import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { taskRecord } from "../../testing/task-records";
import { zoneHooks } from "../../workspace/insights/insight-fixtures";
import {
  decisionNote,
  generateScenarios,
  readScenarioAnswer,
  scenarioPrompt,
  scenarioTaskUpdate,
  type ScenarioContext,
} from "./scenario-model";

type Json = Record<string, unknown>;
const scenario = (name: string, score: Json = {}, extra: Json = {}): Json => ({
  name,
  summary: `${name} path`,
  score: {
    value: 3,
    cost: "Low",
    risk: "Medium",
    scheduleImpact: "Neutral",
    stakeholderImpact: "Mixed",
    confidence: "High",
    reversibility: "Easy",
    ...score,
  },
  assumptions: [{ text: "Crew is free", confidence: "Medium", validation: "Ask the crew lead" }],
  risks: [{ text: "Storm season", severity: "High", mitigation: "Book a backup week" }],
  ...extra,
});
const answerOf = (
  scenarios: Json[] = ["Safe", "Balanced", "Conservative", "Aggressive"].map((name) => scenario(name)),
  recommendation: Json = {},
) => ({
  scenarios,
  recommendation: {
    scenarioName: "Balanced",
    reason: "Best value",
    tradeoff: "Slower",
    avoidWhen: "Deadline is fixed",
    confidence: "Medium",
    ...recommendation,
  },
});
const text = (value: unknown) => JSON.stringify(value);
const read = (answer: string) => readScenarioAnswer(answer, "Move faster", "2026-03-10T09:00:00.000Z");
const four = (edit: (names: Json[]) => Json[]) =>
  text(answerOf(edit(["Safe", "Balanced", "Conservative", "Aggressive"].map((name) => scenario(name)))));

describe("reading a scenario answer", () => {
  it.each([
    ["a bare object", text(answerOf())],
    ["a think block and a json fence", `<think>Weighing { options }</think>\n\`\`\`json\n${text(answerOf())}\n\`\`\``],
    [
      "prose around the object with braces in strings",
      `Here you go: ${text(answerOf(undefined, { reason: 'Keeps {scope} \\"tight\\"' }))} Thanks!`,
    ],
    [
      "lower-case names in another order",
      four((list) => list.map((entry) => ({ ...entry, name: String(entry.name).toLowerCase() })).reverse()),
    ],
  ])("accepts %s", (_name, answer) => {
    const result = read(answer);
    expect(result.scenarios.map((entry) => entry.name)).toEqual(["Safe", "Balanced", "Conservative", "Aggressive"]);
    expect(result.recommendation).toMatchObject({ scenarioId: "balanced", scenarioName: "Balanced" });
  });

  it.each([
    ["no JSON at all", "I cannot help with that.", "Scenario model response was not valid JSON."],
    ["an array of names", text(["Safe", "Balanced"]), "Scenario model response was not valid JSON."],
    ["three scenarios", four((list) => list.slice(0, 3)), "Scenario response must contain exactly 4 scenarios."],
    [
      'a name "Moderate"',
      four((list) => [...list.slice(0, 3), scenario("Moderate")]),
      "Scenario names must be Safe, Balanced, Conservative, Aggressive.",
    ],
    [
      "a repeated name",
      four((list) => [...list.slice(0, 3), scenario("Safe")]),
      "Missing required scenario: aggressive.",
    ],
    [
      "a value of 4.5",
      four((list) => [scenario("Safe", { value: 4.5 }), ...list.slice(1)]),
      "Scenario safe value score must be 1-5.",
    ],
    [
      'cost "low"',
      four((list) => [scenario("Safe", { cost: "low" }), ...list.slice(1)]),
      "Scenario safe score fields are invalid.",
    ],
    [
      "an empty summary",
      four((list) => [scenario("Safe", {}, { summary: "  " }), ...list.slice(1)]),
      "Scenario safe is missing summary.",
    ],
    [
      "risks as text",
      four((list) => [scenario("Safe", {}, { risks: "none" }), ...list.slice(1)]),
      "Scenario safe assumptions/risks must be arrays.",
    ],
    [
      'a risk severity "Severe"',
      four((list) => [
        scenario("Safe", {}, { risks: [{ text: "x", severity: "Severe", mitigation: "y" }] }),
        ...list.slice(1),
      ]),
      "Scenario safe risk severity is invalid.",
    ],
    [
      'a recommendation of "Bold"',
      text(answerOf(undefined, { scenarioName: "Bold" })),
      "Recommendation scenarioName must match one of the four scenarios.",
    ],
  ])("refuses %s", (_name, answer, message) => {
    expect(() => read(answer)).toThrow(message);
  });
});

const context: ScenarioContext = {
  projectName: "Harbour",
  item: taskRecord("t", { title: "Pour the quay", metadata: { workItemType: "risk" } }),
  change: "Move faster",
  provider: "ollama",
  modelId: "fake:1b",
  reasoningLevel: "none",
};

describe("asking for scenarios", () => {
  it("names the selected item and the change in the prompt", () => {
    const prompt = scenarioPrompt(context);
    expect(prompt.split("\n").slice(8, 13)).toEqual([
      "Project: Harbour",
      "Selected risk: Pour the quay",
      "Selected risk description: No description provided.",
      "What to do differently: Move faster",
      "Model context: ollama/fake:1b, reasoning=none",
    ]);
  });

  it("repairs an unusable first answer once, with that answer in the repair prompt", async () => {
    const prompts: string[] = [];
    const replies = ['{"scenarios": []}', text(answerOf())];
    const result = await generateScenarios(async (prompt) => {
      prompts.push(prompt);
      return replies.shift()!;
    }, context);
    expect(result.scenarios).toHaveLength(4);
    expect(prompts).toHaveLength(2);
    expect(prompts[1]).toMatch(/^Your previous response failed JSON\/schema validation\.\n/);
    expect(prompts[1]!.endsWith('Previous invalid output (for correction):\n{"scenarios": []}')).toBe(true);
  });

  it("fails for good when the repaired answer is unusable too", async () => {
    await expect(generateScenarios(async () => "nope", context)).rejects.toMatchObject({
      kind: "parse",
      message: "Scenario model response was not valid JSON.",
    });
  });
});

for (const zone of ["Pacific/Auckland", "America/Los_Angeles"]) {
  describe(`applying a scenario in ${zone}`, () => {
    zoneHooks(zone, { beforeAll, afterAll });
    const aggressive = () =>
      read(four((list) => [...list.slice(0, 3), scenario("Aggressive", { scheduleImpact: "Compresses" })]))
        .scenarios[3]!;

    it("makes an Aggressive, compressing choice critical and a day earlier", () => {
      const update = scenarioTaskUpdate(
        { dueDate: "2026-03-10", description: "  Pour before the rains. " },
        aggressive(),
      );
      expect(update).toEqual({
        priority: "critical",
        dueDate: "2026-03-09",
        description: [
          "Pour before the rains.",
          "",
          "Scenario Mode (Aggressive): Aggressive path",
          "Tradeoffs: value 3/5, cost Low, risk Medium.",
          "Recommended safeguards:",
          "- Validate: Ask the crew lead",
          "- Risk: Storm season. Mitigation: Book a backup week",
        ].join("\n"),
      });
      expect(scenarioTaskUpdate({ dueDate: "2026-03-01", description: "" }, aggressive()).dueDate).toBe("2026-02-28");
    });

    it("leaves a task without a due date without one", () => {
      expect(scenarioTaskUpdate({ dueDate: null, description: "" }, aggressive()).dueDate).toBeNull();
    });
  });
}

describe("the decision note", () => {
  it("records the tested choice beside the recommended path", () => {
    const result = read(text(answerOf()));
    expect(decisionNote(result, result.scenarios[0]!)).toEqual({
      title: "Scenario Decision: Safe",
      metadata: { source: "scenario_mode" },
      content: [
        "Decision tested: Safe path",
        "",
        "Recommended path: Balanced",
        "Why: Best value",
        "Tradeoff: Slower",
        "Do not choose when: Deadline is fixed",
        "",
        "Assumptions:",
        "- Crew is free (Medium) | Validate: Ask the crew lead",
        "",
        "Risks:",
        "- Storm season (High) | Mitigation: Book a backup week",
      ].join("\n"),
    });
  });
});
