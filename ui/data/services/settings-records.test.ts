import { describe, expect, it } from "vitest";
import {
  normalizeHomePageSettings,
  normalizeInsightsSettings,
  normalizeNavigationPaneSettings,
  normalizeNewsFeedSettings,
  normalizeProductTourState,
  normalizeVectorDatabaseSettings,
} from "./settings-records";

describe("settings record defaults", () => {
  it("gives every record its defaults for an empty or non-object value", () => {
    expect(normalizeHomePageSettings(null)).toEqual({
      cardRotationSeconds: 5,
      newsSpotlightNonKeywordPercent: 50,
      needsAttentionWindowAmount: 1,
      needsAttentionWindowUnit: "weeks",
    });
    expect(normalizeInsightsSettings("x")).toEqual({
      recommendationRefreshAmount: 1,
      recommendationRefreshUnit: "weeks",
      trendsRefreshAmount: 1,
      trendsRefreshUnit: "weeks",
      newsFeedRefreshAmount: 2,
      newsFeedRefreshUnit: "days",
    });
    expect(normalizeNewsFeedSettings({})).toEqual({ retentionAmount: 2, retentionUnit: "weeks" });
    expect(normalizeVectorDatabaseSettings([])).toEqual({
      embeddingProvider: "ollama",
      ollamaEmbeddingModel: "nomic-embed-text",
      openAiEmbeddingModel: "",
      anthropicEmbeddingModel: "",
      geminiEmbeddingModel: "",
      perplexityEmbeddingModel: "",
      embeddingDimensions: 64,
      embeddingBatchSize: 16,
    });
    expect(normalizeProductTourState(7)).toEqual({ version: 1, status: "not_started" });
    expect(normalizeNavigationPaneSettings(undefined)).toEqual({
      sectionOrder: ["controls", "waypoints", "projects", "recents"],
      projectFolderOrder: ["planning", "knowledge", "actions", "insights"],
      insightPanelOrder: ["progress", "news-feed", "trends", "recommendations"],
      waypointPins: [],
      waypointFolders: [],
      waypointLayout: [],
      waypointExpandedFolderIds: [],
      newsBookmarks: [],
      projectCollapseBehavior: "partial",
      partialProjectCount: 1,
      recentEntriesVisibleCount: 5,
    });
  });

  it.each([
    ["", 1],
    [0, 1],
    [11, 10],
    [2.5, 3],
    ["4", 4],
    [true, 1],
    [Number.NaN, 1],
  ])("partialProjectCount %j reads as %j", (stored, expected) => {
    expect(normalizeNavigationPaneSettings({ partialProjectCount: stored }).partialProjectCount).toBe(expected);
  });

  it.each([
    ["3", 3],
    [0, 1],
    [1500, 999],
    [2.4, 2],
    [Infinity, 2],
    ["many", 2],
    [undefined, 2],
  ])("a stored retentionAmount %j reads as %j", (stored, expected) => {
    expect(normalizeNewsFeedSettings({ retentionAmount: stored }).retentionAmount).toBe(expected);
  });

  it.each([
    ["hours", "weeks", "days"],
    ["months", "months", "months"],
    [7, "weeks", "days"],
  ])("a stored unit %j reads as %j for trends and %j for the news feed", (unit, trends, news) => {
    expect(normalizeInsightsSettings({ trendsRefreshUnit: unit, newsFeedRefreshUnit: unit })).toMatchObject({
      trendsRefreshUnit: trends,
      newsFeedRefreshUnit: news,
    });
    expect(normalizeNewsFeedSettings({ retentionUnit: unit }).retentionUnit).toBe(
      unit === "months" ? "months" : "weeks",
    );
  });

  it("clamps and checks the other records' fields", () => {
    expect(
      normalizeHomePageSettings({
        cardRotationSeconds: 0,
        newsSpotlightNonKeywordPercent: 250,
        needsAttentionWindowUnit: "hours",
      }),
    ).toMatchObject({ cardRotationSeconds: 1, newsSpotlightNonKeywordPercent: 100, needsAttentionWindowUnit: "weeks" });
    expect(normalizeInsightsSettings({ trendsRefreshAmount: 1000, newsFeedRefreshUnit: "months" })).toMatchObject({
      trendsRefreshAmount: 999,
      newsFeedRefreshUnit: "months",
    });
    expect(
      normalizeVectorDatabaseSettings({
        embeddingProvider: "cohere",
        ollamaEmbeddingModel: "  mxbai  ",
        openAiEmbeddingModel: 5,
        embeddingDimensions: 8,
        embeddingBatchSize: 1000,
      }),
    ).toMatchObject({
      embeddingProvider: "ollama",
      ollamaEmbeddingModel: "mxbai",
      openAiEmbeddingModel: "",
      embeddingDimensions: 16,
      embeddingBatchSize: 256,
    });
  });

  it("keeps only the tour's known status and non-empty texts", () => {
    expect(normalizeProductTourState({ status: "done", version: 3 })).toEqual({ version: 1, status: "not_started" });
    expect(
      normalizeProductTourState({ status: "skipped", skippedAt: " 2024 ", lastStepId: "  ", completedAt: 4 }),
    ).toEqual({ version: 1, status: "skipped", skippedAt: "2024" });
  });

  it("orders sidebar lists by the given known items, then the missing ones", () => {
    const settings = normalizeNavigationPaneSettings({
      sectionOrder: ["projects", "projects", "bogus"],
      projectFolderOrder: "insights",
      insightPanelOrder: ["trends"],
      projectCollapseBehavior: "FULL",
    });
    expect(settings.sectionOrder).toEqual(["projects", "controls", "waypoints", "recents"]);
    expect(settings.projectFolderOrder).toEqual(["planning", "knowledge", "actions", "insights"]);
    expect(settings.insightPanelOrder).toEqual(["trends", "progress", "news-feed", "recommendations"]);
    expect(settings.projectCollapseBehavior).toBe("partial");
  });
});
