// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../data";
import { markProgressNoteSeen, progressNotesStorageKey, progressReviewIds } from "../work-items/progress-review-state";
import { loadAiRecommendations, saveAiRecommendations } from "./ai-recommendations";
import { artifactOf, taskOf } from "./insight-fixtures";
import {
  insightChangeEvents,
  insightCountsOf,
  recommendationReviewIds,
  ruleReadingEvent,
  ruleRecommendationsOf,
  settledRuleRecommendationsOf,
  sharedInsightCountsOf,
  sliceRulesAboveTasks,
  useInsightStorageVersion,
} from "./insight-counts";
import { trendsKeywordBankKey, type ProjectInsightFacts } from "./insight-facts";
import { emptyNarrativeContext } from "./narrative-context";
import { analysisSeenSet, markSeen, recommendationSeenSet } from "./seen-sets";

const project = { id: "p", name: "Atlas", description: "", metadata: {} } as unknown as Project;
const facts = (fields: Partial<ProjectInsightFacts> = {}): ProjectInsightFacts => ({
  project,
  artifacts: [],
  tasks: [],
  documents: [],
  notes: [],
  narratives: [],
  context: emptyNarrativeContext,
  cachedArticleCount: null,
  ...fields,
});
const note = { taskSummary: "a", howItRelates: "b", whyImportant: "c", risks: "d", waysToAccomplish: "e" };
const item = (title: string) => ({ category: "Tasks", title, detail: "Do it." });

describe("insight counts", () => {
  afterEach(() => localStorage.clear());

  it("counts no progress notes without artifacts, and a note per named item otherwise until it is seen", () => {
    expect(insightCountsOf(facts()).progress).toBe(0);
    const board = { ...artifactOf("b"), type: "kanban_board" as const };
    const tasks = [
      taskOf("t1", { metadata: { appliedArtifactIds: ["b"] } }),
      taskOf("t2", { metadata: { appliedArtifactIds: ["b"] } }),
    ];
    localStorage.setItem(
      progressNotesStorageKey,
      JSON.stringify({ p: { b: { kind: "perTask", notes: { t1: note, t2: note } } } }),
    );
    const withBoard = facts({ artifacts: [board], tasks });
    expect(insightCountsOf(withBoard).progress).toBe(2);
    markProgressNoteSeen("p", progressReviewIds("p", [board], tasks)[0]!, () => undefined);
    expect(insightCountsOf(withBoard).progress).toBe(1);
  });

  it("raises the recommendation count by the AI items of each generation and lowers it as items are seen", () => {
    const base = insightCountsOf(facts()).recommendations;
    expect(base).toBe(ruleRecommendationsOf(facts()).length);
    const stored = {
      generatedAt: "2026-01-01T00:00:00.000Z",
      lastGeneratedAt: null,
      items: [item("One"), item("Two"), item("Three")],
      modelValue: "",
      reasoningLevel: "high" as const,
    };
    saveAiRecommendations("p", stored);
    expect(insightCountsOf(facts()).recommendations).toBe(base + 3);
    for (const id of recommendationReviewIds("p", ruleRecommendationsOf(facts())))
      markSeen(recommendationSeenSet, "p", id);
    expect(insightCountsOf(facts()).recommendations).toBe(0);
    saveAiRecommendations("p", {
      ...stored,
      generatedAt: "2026-01-02T00:00:00.000Z",
      items: [item("One"), item("Two")],
    });
    expect(loadAiRecommendations("p")!.items).toHaveLength(2);
    expect(insightCountsOf(facts()).recommendations).toBe(2);
  });

  it("counts analysis cards not yet seen", () => {
    const withArtifacts = facts({
      artifacts: Array.from({ length: 8 }, (_, index) => ({
        ...artifactOf(`a${index}`),
        type: "kanban_board" as const,
      })),
    });
    expect(insightCountsOf(withArtifacts).analysis).toBe(6);
    markSeen(analysisSeenSet, "p", "artifact:a0");
    markSeen(analysisSeenSet, "p", "artifact:a7");
    expect(insightCountsOf(withArtifacts).analysis).toBe(5);
  });

  // The tree's counts and the notifications read the same project through
  // facts of their own that share only the cached tasks list.
  const tasks = [taskOf("t1", { dueDate: "2026-01-20" }), taskOf("t2", { status: "blocked" })];
  const ids = (rules: readonly { id: string }[]) => rules.map((rule) => rule.id);
  it.each([
    ["the same inputs", () => facts({ tasks, project: { ...project }, narratives: [] }), true, () => true],
    [
      "another description",
      () => facts({ tasks, project: { ...project, description: "Ships the atlas" } }),
      false,
      (rules: string[]) => !rules.includes("project-description"),
    ],
    [
      "another tasks list",
      () => facts({ tasks: [...tasks] }),
      false,
      (rules: string[], before: string[]) => rules.join() === before.join(),
    ],
    [
      "a trend keyword saved since",
      () => {
        localStorage.setItem(trendsKeywordBankKey, JSON.stringify({ p: ["maps"] }));
        return facts({ tasks });
      },
      false,
      (rules: string[]) => rules.includes("insights-trends-review"),
    ],
  ])("builds a project's rules once for every reading of %s", (_, other, shared, changed) => {
    const now = new Date("2026-02-01T10:00:00.000Z");
    const first = ruleRecommendationsOf(facts({ tasks }), now);
    const second = ruleRecommendationsOf(other(), now);
    expect(second === first).toBe(shared);
    if (shared) return;
    expect(changed(ids(second), ids(first))).toBe(true);
  });

  it("builds a large project's rules a slice at a time, keeping the last ones while it builds again", async () => {
    const many = Array.from({ length: sliceRulesAboveTasks + 500 }, (_, index) =>
      taskOf(`t${index}`, { dueDate: index % 2 ? "2026-01-20" : "2026-02-03" }),
    );
    const large = { ...project, id: "large" };
    const now = new Date("2026-02-01T10:00:00.000Z");
    const ready: string[] = [];
    const listen = (event: Event) => ready.push((event as CustomEvent<{ projectId: string }>).detail.projectId);
    window.addEventListener(ruleReadingEvent, listen);
    // Other tasks of the page run between the slices.
    let turns = 0;
    const tick = setInterval(() => (turns += 1), 0);
    try {
      expect(settledRuleRecommendationsOf(facts({ project: large, tasks: many }), now)).toBeNull();
      await vi.waitFor(() => expect(ready).toEqual(["large"]));
      const first = settledRuleRecommendationsOf(facts({ project: large, tasks: many }), now);
      expect(turns).toBeGreaterThan(0);

      // A minute later the rules are built again; meanwhile the last ones stand.
      const later = new Date(now.getTime() + 60_000);
      expect(settledRuleRecommendationsOf(facts({ project: large, tasks: many }), later)).toBe(first);
      await vi.waitFor(() => expect(ready).toEqual(["large", "large"]));
      expect(settledRuleRecommendationsOf(facts({ project: large, tasks: many }), later)).not.toBe(first);
      // The same rules as built at once (over a copy of the list, which the cache does not know).
      expect(ids(first!)).toEqual(ids(ruleRecommendationsOf(facts({ project: large, tasks: [...many] }), now)));
      expect(first!.length).toBeGreaterThan(sliceRulesAboveTasks);
    } finally {
      clearInterval(tick);
      window.removeEventListener(ruleReadingEvent, listen);
    }
  });

  it("counts a project once for the tree and the notifications, and again after a review", () => {
    const now = new Date("2026-02-01T10:00:00.000Z");
    const board = { ...artifactOf("b"), type: "kanban_board" as const };
    const documents: ProjectInsightFacts["documents"] = [];
    const tree = facts({ tasks, documents, artifacts: [board] });
    const rules = ruleRecommendationsOf(tree, now);
    const counts = sharedInsightCountsOf(tree, now, rules);
    expect(counts).toEqual(insightCountsOf(tree, now, rules));
    // The notifications' own facts of the same project: the same tasks and documents.
    const notifications = facts({ tasks, documents, artifacts: [board], project: { ...project } });
    expect(sharedInsightCountsOf(notifications, now, rules)).toBe(counts);

    markSeen(recommendationSeenSet, "p", recommendationReviewIds("p", rules)[0]!);
    const reviewed = sharedInsightCountsOf(notifications, now, rules);
    expect(reviewed.recommendations).toBe(counts.recommendations - 1);
    expect(sharedInsightCountsOf(facts({ tasks, documents, artifacts: [] }), now, rules).analysis).toBe(0);
    expect(sharedInsightCountsOf(facts({ tasks: [...tasks], documents, artifacts: [board] }), now, rules)).not.toBe(
      reviewed,
    );
  });

  it("bumps its version on every insight event", () => {
    const { result } = renderHook(() => useInsightStorageVersion());
    const start = result.current;
    act(() => {
      for (const name of insightChangeEvents)
        window.dispatchEvent(new CustomEvent(name, { detail: { projectId: "p" } }));
    });
    expect(result.current).toBe(start + insightChangeEvents.length);
  });
});
