import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Task } from "../../data";
import { artifactOf, narrativeOf, taskOf, zoneHooks } from "./insight-fixtures";
import { buildNarrativeContext, emptyNarrativeContext } from "./narrative-context";
import {
  buildRuleRecommendations,
  buildTaskApproach,
  recommendationHref,
  type RuleInputs,
} from "./rule-recommendations";

const day = 86_400_000;

function inputs(fields: Partial<RuleInputs>): RuleInputs {
  return {
    projectId: "p",
    projectDescription: "A project",
    narratives: [],
    context: emptyNarrativeContext,
    artifacts: [artifactOf("b")],
    tasks: [],
    documentCount: 1,
    documentsUpdatedAt: new Date().toISOString(),
    noteCount: 0,
    notesUpdatedAt: null,
    newsSourceCount: 0,
    newsKeywords: [],
    cachedArticleCount: null,
    trendKeywords: [],
    progressLastGeneratedAt: null,
    analysisLastGeneratedAt: null,
    ...fields,
  };
}

const ids = (fields: Partial<RuleInputs>) => buildRuleRecommendations(inputs(fields)).map((item) => item.id);
const find = (fields: Partial<RuleInputs>, id: string) =>
  buildRuleRecommendations(inputs(fields)).find((item) => item.id === id);

describe("rule recommendations", () => {
  const now = new Date(2026, 5, 15, 12);

  it.each([
    [13, null],
    [27, "notice"],
    [28, "warning"],
  ])("a narrative updated %i days ago gives %j", (days, severity) => {
    const narrative = narrativeOf("n1", "text", new Date(now.getTime() - days * day).toISOString());
    const item = find(
      { narratives: [narrative], context: buildNarrativeContext([narrative]), now },
      "planning-stale-n1",
    );
    expect(item?.severity ?? null).toBe(severity);
    if (item) {
      expect(item.body).toBe(
        `“Narrative n1” was last updated ${days} days ago. Review assumptions, risks, and next steps so execution stays credible.`,
      );
      expect(recommendationHref("p", item.link!)).toBe("/projects/p/planning/fw-n1");
    }
  });

  const zones = ["America/Los_Angeles", "Pacific/Auckland", "UTC"];
  describe.each(zones)("due and follow-up dates in %s", (zone) => {
    zoneHooks(zone, { beforeAll, afterAll });
    const late = () => new Date(2026, 5, 15, 23, 30);
    const early = () => new Date(2026, 5, 15, 0, 15);
    it.each([
      ["2026-06-15", "task-due-soon-t", "warning", "Due today. Confirm scope and block time if it is still committed."],
      [
        "2026-06-14",
        "task-past-due-t",
        "warning",
        "Past due (1 day(s) ago). Update the date if scope changed, or close it out if work finished.",
      ],
      [
        "2026-06-22",
        "task-due-soon-t",
        "notice",
        "Due in 7 day(s). Confirm scope and block time if it is still committed.",
      ],
      ["2026-06-23", null, null, null],
    ])("due %s", (dueDate, id, severity, body) => {
      for (const time of [late(), early()]) {
        const items = buildRuleRecommendations(inputs({ tasks: [taskOf("t", { dueDate })], now: time })).filter(
          (item) => item.category === "tasks",
        );
        expect(items.map((item) => [item.id, item.severity, item.body])).toEqual(id ? [[id, severity, body]] : []);
      }
    });

    it("reads follow-up dates from the metadata beside the due date", () => {
      const task = taskOf("t", { dueDate: "2026-06-15", metadata: { followUpDate: " 2026-06-15 " } });
      const items = buildRuleRecommendations(inputs({ tasks: [task], now: late() })).filter(
        (item) => item.category === "tasks",
      );
      expect(items.map((item) => [item.id, item.severity, item.body.split(".")[0]])).toEqual([
        ["task-due-soon-t", "warning", "Due today"],
        ["task-followup-soon-t", "info", "Follow-up is today"],
      ]);
      const past = taskOf("u", { metadata: { followUpDate: "2026-06-10" } });
      expect(ids({ tasks: [past], now: late() })).toContain("task-followup-past-u");
    });
  });

  it.each(["done", "cancelled"] as const)("a %s task gives no task items and is not counted as blocked", (status) => {
    const items = buildRuleRecommendations(inputs({ tasks: [taskOf("t", { status, dueDate: "2020-01-01" })], now }));
    expect(items.filter((item) => item.category === "tasks")).toEqual([]);
  });

  it("summarises blocked open tasks", () => {
    const item = find(
      { tasks: [taskOf("a", { status: "blocked" }), taskOf("b", { status: "blocked" })], now },
      "tasks-blocked-summary",
    );
    expect(item?.body).toBe("2 task(s) are blocked. Clearing blockers often unlocks multiple downstream items.");
  });

  it("maps all tasks to a lone artifact, but with two artifacts both ask for mapped tasks", () => {
    const tasks = [taskOf("a"), taskOf("b"), taskOf("c", { status: "done" })];
    expect(ids({ tasks, now }).filter((id) => id.startsWith("artifact-"))).toEqual(["artifact-backlog-b"]);
    expect(
      ids({ tasks, artifacts: [artifactOf("b"), artifactOf("g", "gantt_chart")], now }).filter((id) =>
        id.startsWith("artifact-"),
      ),
    ).toEqual(["artifact-no-tasks-b", "artifact-no-tasks-g"]);
    expect(ids({ artifacts: [], now })).toContain("artifacts-missing");
  });

  it("lists six trend keywords and five news keywords, then an ellipsis", () => {
    const words = ["a", "b", "c", "d", "e", "f", "g"];
    expect(find({ trendKeywords: words, now }, "insights-trends-review")?.body).toBe(
      "Keywords saved: a, b, c, d, e, f…. Refresh charts periodically.",
    );
    expect(
      find({ newsSourceCount: 2, newsKeywords: words, cachedArticleCount: 12, now }, "insights-news-review")?.body,
    ).toBe("You have 2 feed source(s). 12 article(s) in the current cached feed. Saved keywords: a, b, c, d, e….");
    expect(find({ newsSourceCount: 1, now }, "insights-news-review")?.body).toBe(
      "You have 1 feed source(s). Open the feed to scan headlines.",
    );
  });

  it("asks for runs never made or 14 days old, and for fresh knowledge", () => {
    const old = new Date(now.getTime() - 20 * day).toISOString();
    expect(ids({ now })).toEqual(expect.arrayContaining(["insights-progress-never", "insights-analysis-never"]));
    expect(
      find({ progressLastGeneratedAt: old, analysisLastGeneratedAt: old, now }, "insights-analysis-stale")?.body,
    ).toBe(
      "Last run was 20 days ago. Refreshing helps catch drift between strategy and execution. Open Trends & Analysis and switch to the Analysis tab.",
    );
    const fresh = new Date(now.getTime() - day).toISOString();
    expect(
      ids({ progressLastGeneratedAt: fresh, analysisLastGeneratedAt: fresh, now }).filter(
        (id) => id.startsWith("insights-progress") || id.startsWith("insights-analysis"),
      ),
    ).toEqual([]);
    expect(ids({ documentCount: 0, now })).toContain("knowledge-empty");
    expect(
      find({ documentsUpdatedAt: new Date(now.getTime() - 31 * day).toISOString(), now }, "knowledge-stale")?.body,
    ).toBe("No knowledge updates in about 31 days. Refresh key references as the plan evolves.");
  });

  it("keeps the rule order", () => {
    expect(
      ids({
        projectDescription: " ",
        artifacts: [],
        documentCount: 0,
        tasks: [taskOf("t", { status: "blocked" })],
        now,
      }),
    ).toEqual([
      "project-description",
      "planning-missing",
      "artifacts-missing",
      "insights-news-empty",
      "insights-trends-keywords",
      "insights-progress-never",
      "insights-analysis-never",
      "knowledge-empty",
      "tasks-blocked-summary",
    ]);
  });
});

describe("task approach", () => {
  const context = buildNarrativeContext([narrativeOf("n", `The recommendation is ${"x".repeat(300)}.`)]);
  it.each([
    [
      { status: "blocked", priority: "high" },
      emptyNarrativeContext,
      [
        "Unblock first: name the dependency, assign an owner, and set a short deadline to resolve the constraint.",
        "Protect calendar time for this item: define one clear outcome per work block and limit context switching.",
        "Add a brief description with acceptance criteria so “done” is objective.",
        "Capture intent in strategy so this task stays tied to project priorities.",
      ],
    ],
    [
      { description: "y".repeat(401) },
      buildNarrativeContext([narrativeOf("n", "Plain.")]),
      [
        "If execution keeps stalling, split this into smaller tasks with separate owners or checkpoints.",
        "Cross-check the strategy narrative for the objective that best matches this task.",
      ],
    ],
  ] as Array<[Partial<Task>, ReturnType<typeof buildNarrativeContext>, string[]]>)("%j", (fields, ctx, parts) => {
    expect(buildTaskApproach(taskOf("t", fields), ctx)).toBe(parts.join(" "));
  });

  it("cuts the recommendations to 180 characters", () => {
    const text = buildTaskApproach(taskOf("t", { description: "ok" }), context);
    expect(text).toBe(`Align work with strategy direction: ${context.keyRecommendations.slice(0, 180).trim()}...`);
  });
});
