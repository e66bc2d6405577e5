// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { normalizeInsightsSettings } from "../../data";
import {
  aiRecommendationReviewId,
  analysisSeenIds,
  contentHash,
  isNewsFeedDue,
  isTrendsDue,
  markAnalysisSeen,
  markAnalysisUnseen,
  markNewsFeedVisited,
  markRecommendationSeen,
  markRecommendationUnseen,
  markTrendsUnread,
  markTrendsVisited,
  newsFeedReviewEvent,
  newsFeedReviewKey,
  readTrendsAnalysisReview,
  revisitWindowMs,
  revisitWindowText,
  ruleRecommendationReviewId,
  seenRecommendationIds,
  trendsAnalysisReviewEvent,
} from "./review-states";

const day = 86_400_000;
const hour = 3_600_000;

describe("news feed review state", () => {
  afterEach(() => localStorage.clear());

  it.each([
    [1.4, "days", day],
    [0, "days", day],
    [2, "weeks", 14 * day],
    [1, "months", 30 * day],
    [1, "years", 365 * day],
    [3, "hours", 2 * day],
  ])("takes %s %s as its window", (amount, unit, ms) => {
    expect(revisitWindowMs(amount, unit, 2 * day)).toBe(ms);
  });

  it.each([
    [2, "days", "2 days"],
    [1, "weeks", "1 week"],
  ])("writes %s %s as %j", (amount, unit, text) => {
    expect(revisitWindowText(amount, unit)).toBe(text);
  });

  it("is due without a visit, after the window, and for an unreadable store; a visit announces itself", () => {
    const settings = normalizeInsightsSettings({ newsFeedRefreshAmount: 1, newsFeedRefreshUnit: "weeks" });
    const now = Date.now();
    expect(isNewsFeedDue("p", settings, now)).toBe(true);
    const events: unknown[] = [];
    window.addEventListener(newsFeedReviewEvent, (event) => events.push((event as CustomEvent).detail));
    markNewsFeedVisited("p", new Date(now - 7 * day + hour).toISOString());
    markNewsFeedVisited("q", new Date(now - 7 * day).toISOString());
    expect(events).toEqual([{ projectId: "p" }, { projectId: "q" }]);
    expect([isNewsFeedDue("p", settings, now), isNewsFeedDue("q", settings, now)]).toEqual([false, true]);
    localStorage.setItem(newsFeedReviewKey, "{not json");
    expect(isNewsFeedDue("p", settings, now)).toBe(true);
  });
});

describe("trends, analysis and recommendation review states", () => {
  afterEach(() => localStorage.clear());

  it("is due after the trends window and not before, and can be marked unread", () => {
    const settings = normalizeInsightsSettings({ trendsRefreshAmount: 1, trendsRefreshUnit: "weeks" });
    const now = Date.now();
    const events: unknown[] = [];
    window.addEventListener(trendsAnalysisReviewEvent, (event) => events.push((event as CustomEvent).detail));
    markTrendsVisited("p", new Date(now - 6 * day - 23 * hour).toISOString());
    expect(isTrendsDue("p", settings, now)).toBe(false);
    markTrendsVisited("p", new Date(now - 7 * day).toISOString());
    expect(isTrendsDue("p", settings, now)).toBe(true);
    markTrendsUnread("p");
    markTrendsUnread("p");
    expect(readTrendsAnalysisReview("p").trendsLastVisitedAt).toBeNull();
    expect(events).toHaveLength(3);
  });

  it("adds and removes analysis ids only when something changes", () => {
    const events: unknown[] = [];
    window.addEventListener(trendsAnalysisReviewEvent, (event) => events.push(event));
    markAnalysisSeen("p", "knowledge:d1");
    markAnalysisSeen("p", "knowledge:d1");
    markAnalysisUnseen("p", "artifact:a1");
    expect([...analysisSeenIds("p")]).toEqual(["knowledge:d1"]);
    expect(events).toHaveLength(1);
  });

  it("hashes texts so a changed word gives another id, and puts the generation time in AI ids", () => {
    expect(contentHash("")).toBe("0");
    expect(contentHash("a")).toBe((97).toString(36));
    expect(contentHash("ab")).toBe((97 * 31 + 98).toString(36));
    expect(contentHash("x".repeat(40))).toBe(
      Array.from("x".repeat(40))
        .reduce((h, c) => (Math.imul(h, 31) + c.charCodeAt(0)) >>> 0, 0)
        .toString(36),
    );
    const rule = { title: "Add a feed", body: "No sources yet", approach: "Open Links" };
    expect(ruleRecommendationReviewId("no-feeds", rule)).toBe(ruleRecommendationReviewId("no-feeds", { ...rule }));
    expect(ruleRecommendationReviewId("no-feeds", rule)).not.toBe(
      ruleRecommendationReviewId("no-feeds", { ...rule, body: "No source yet" }),
    );
    const item = { category: "risk", title: "Buffer", detail: "Two weeks", relatedInsightPanel: "" };
    const id = aiRecommendationReviewId({ lastGeneratedAt: null, generatedAt: "2026-03-01T00:00:00Z" }, 2, item);
    expect(id).toBe(`ai:2026-03-01T00:00:00Z:2:${contentHash("risk|Buffer|Two weeks|none")}`);
    markRecommendationSeen("p", id);
    markRecommendationSeen("p", id);
    expect(seenRecommendationIds("p")).toEqual([id]);
    markRecommendationUnseen("p", id);
    expect(seenRecommendationIds("p")).toEqual([]);
  });
});
