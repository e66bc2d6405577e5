// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { InsightsSettings } from "../../data";
import {
  aiRecommendationsKey,
  digestSteps,
  digestText,
  loadAiRecommendations,
  parseAiRecommendations,
  recommendationsStorageEvent,
  saveAiRecommendations,
  staleRecommendationNotice,
} from "./ai-recommendations";
import { narrativeOf, taskOf } from "./insight-fixtures";
import { aiReviewId, markSeen, recommendationSeenSet, seenIdsOf, unreadCount } from "./seen-sets";

const item = { category: "Tasks", title: "Close the loop", detail: "Follow up with the vendor." };

describe("reading a model's recommendations", () => {
  it.each([
    [
      "a fenced answer with reasoning",
      `<think>plan</think>\n\`\`\`json\n{"recommendations":[${JSON.stringify({ ...item, relatedInsightPanel: "progress" })}]}\n\`\`\``,
      [{ ...item, relatedInsightPanel: "progress" }],
    ],
    [
      "prose around the object",
      `Here you go: {"recommendations":[${JSON.stringify({ ...item, relatedInsightPanel: "none" })}, {"title":"x"}]} Thanks!`,
      [item],
    ],
  ])("reads %s", (_, answer, expected) => {
    expect(parseAiRecommendations(answer)).toEqual(expected);
  });

  it.each([
    ["[1, 2]", "Missing recommendations array in model output."],
    ["42", "The model returned an unexpected JSON shape."],
    ["not json at all", "The model did not return valid JSON."],
    [
      '{"recommendations": [{"category": " ", "title": "t", "detail": "d"}]}',
      "No valid recommendations were parsed from the model output.",
    ],
  ])("refuses %j with %j", (answer, message) => {
    expect(() => parseAiRecommendations(answer)).toThrow(message);
  });
});

describe("stored recommendations", () => {
  afterEach(() => localStorage.clear());

  it("reads an entry whose items all lack a title as an empty list, and an entry without items as none", () => {
    localStorage.setItem(
      aiRecommendationsKey,
      JSON.stringify({
        p: { generatedAt: "2026-01-01T00:00:00.000Z", items: [{ category: "a", detail: "b" }], reasoningLevel: "odd" },
        q: { generatedAt: "2026-01-01T00:00:00.000Z" },
      }),
    );
    expect(loadAiRecommendations("p")).toEqual({
      generatedAt: "2026-01-01T00:00:00.000Z",
      items: [],
      lastGeneratedAt: "2026-01-01T00:00:00.000Z",
      modelValue: "",
      reasoningLevel: "high",
    });
    expect(loadAiRecommendations("q")).toBeNull();
  });

  it("raises its event on saving, and a regenerated list is unread again", () => {
    const events: unknown[] = [];
    window.addEventListener(recommendationsStorageEvent, (event) => events.push((event as CustomEvent).detail));
    const first = {
      generatedAt: "2026-01-01T00:00:00.000Z",
      lastGeneratedAt: null,
      items: [item, { ...item, title: "Two" }],
      modelValue: "ollama::m",
      reasoningLevel: "high" as const,
    };
    saveAiRecommendations("p", first);
    expect(events).toEqual([{ projectId: "p" }]);
    const stored = loadAiRecommendations("p")!;
    const ids = stored.items.map((entry, index) => aiReviewId(stored, entry, index));
    markSeen(recommendationSeenSet, "p", ids[0]!);
    markSeen(recommendationSeenSet, "p", ids[1]!);
    expect(unreadCount(ids, seenIdsOf(recommendationSeenSet, "p"))).toBe(0);
    saveAiRecommendations("p", { ...first, generatedAt: "2026-02-01T00:00:00.000Z" });
    const again = loadAiRecommendations("p")!;
    expect(
      unreadCount(
        again.items.map((entry, index) => aiReviewId(again, entry, index)),
        seenIdsOf(recommendationSeenSet, "p"),
      ),
    ).toBe(2);
  });
});

describe("the digest and the run", () => {
  it("writes the digest sections in order", () => {
    const text = digestText({
      projectName: "Atlas",
      projectDescription: "  ",
      planningNarratives: [narrativeOf("n", "x")],
      actionItems: [{ id: "b", title: "Board", type: "kanban_board" }],
      tasks: [
        taskOf("t", {
          title: "Ship",
          dueDate: "2026-02-01",
          metadata: { followUpDate: "2026-02-03" },
          description: "d".repeat(130),
        }),
      ],
      newsFeedSourceCount: 2,
      newsFeedKeywords: ["solar"],
      trendKeywords: [],
      progressLastGeneratedAt: null,
      analysisLastGeneratedAt: "2026-01-02",
      knowledgeDocumentCount: 3,
      notesCount: 1,
    });
    expect(text.split("\n")).toEqual([
      "[PROJECT]",
      "Name: Atlas",
      "Description: (empty)",
      "",
      "[PLANNING NARRATIVES]",
      "### Narrative n (framework fw-n, updated 2026-03-01T00:00:00.000Z)",
      "(no summary)",
      "",
      "[ARTIFACTS]",
      "- Board (kanban_board, id=b)",
      "",
      "[TASKS]",
      `- Ship | status=todo priority=medium due=2026-02-01 followUp=2026-02-03 | ${"d".repeat(120)}`,
      "",
      "[INSIGHTS CONTEXT]",
      "News feed sources: 2. Keywords: solar.",
      "Trend keywords: (none).",
      "Progress notes last generated: never.",
      "Analysis last generated: 2026-01-02.",
      "",
      "[KNOWLEDGE]",
      "Documents: 3. Notes: 1.",
    ]);
  });

  it.each([
    [0, 1],
    [5, 5],
    [40, 24],
  ])("%i sources run %i digest steps", (sources, steps) => {
    const plan = digestSteps(sources);
    expect(plan).toHaveLength(steps);
    expect(plan.at(-1)!.percent).toBe(90);
  });

  it("labels the steps of 40 sources by the sources they cover", () => {
    expect(
      digestSteps(40)
        .slice(0, 2)
        .map((step) => step.label),
    ).toEqual(["Building digest context (2/40)", "Building digest context (3/40)"]);
    expect(digestSteps(40)[0]!.waitMs).toBe(100);
  });
});

describe("the stale notice", () => {
  const settings = { recommendationRefreshAmount: 1, recommendationRefreshUnit: "weeks" } as InsightsSettings;
  const now = Date.parse("2026-03-10T12:00:00.000Z");
  const entry = (generatedAt: string) => ({
    generatedAt,
    lastGeneratedAt: generatedAt,
    items: [],
    modelValue: "",
    reasoningLevel: "high" as const,
  });
  it.each([
    [
      null,
      "AI recommendations have not been generated for this project yet. Consider generating them so Suggested next steps reflects current project context. Your current refresh window is 1 week.",
    ],
    [entry("2026-03-04T12:00:00.000Z"), null],
    [
      entry("2026-03-02T12:00:00.000Z"),
      "These AI recommendations are older than your 1 week refresh window. Think about regenerating them before acting on older advice.",
    ],
    [
      entry("yesterday"),
      "Tavorin could not verify when recommendations were last regenerated. Consider running Generate again if these next steps might be outdated.",
    ],
  ])("for %j", (stored, notice) => {
    expect(staleRecommendationNotice(stored, settings, now)).toBe(notice);
  });

  it("names a plural window", () => {
    expect(
      staleRecommendationNotice(
        null,
        { recommendationRefreshAmount: 3, recommendationRefreshUnit: "days" } as InsightsSettings,
        now,
      ),
    ).toMatch(/window is 3 days\.$/);
  });
});
