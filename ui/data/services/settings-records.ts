// Defaults and normalisers of the settings records other than the assistant's.
// Each normaliser takes whatever the stored JSON holds (anything that is no
// object counts as an empty one) and answers a full record.
import { isPlainObject, type JsonObject } from "../api/conventions";
import type {
  HomePageSettings,
  InsightsSettings,
  NavigationPaneSettings,
  NewsFeedSettings,
  ProductTourState,
  TimeUnit,
  VectorDatabaseSettings,
} from "../types/settings";
import { clampInt, oneOf, optionalTrimmed, orderList } from "./normalize";
import { normalizeNewsBookmarks, normalizeWaypoints } from "./waypoints";

const units: readonly TimeUnit[] = ["days", "weeks", "months", "years"];
const objectOf = (value: unknown): JsonObject => (isPlainObject(value) ? value : {});

export const sidebarSections = ["controls", "waypoints", "projects", "recents"] as const;
export const projectFolders = ["planning", "knowledge", "actions", "insights"] as const;
export const insightPanels = ["progress", "news-feed", "trends", "recommendations"] as const;

export function normalizeNavigationPaneSettings(value: unknown): NavigationPaneSettings {
  const source = objectOf(value);
  return {
    sectionOrder: orderList(source.sectionOrder, sidebarSections),
    projectFolderOrder: orderList(source.projectFolderOrder, projectFolders),
    insightPanelOrder: orderList(source.insightPanelOrder, insightPanels),
    ...normalizeWaypoints(source),
    newsBookmarks: normalizeNewsBookmarks(source.newsBookmarks),
    projectCollapseBehavior: oneOf(source.projectCollapseBehavior, ["full", "partial"], "partial"),
    partialProjectCount: clampInt(source.partialProjectCount, 1, 1, 10),
    recentEntriesVisibleCount: clampInt(source.recentEntriesVisibleCount, 5, 1, 10),
  };
}

export function normalizeHomePageSettings(value: unknown): HomePageSettings {
  const source = objectOf(value);
  return {
    cardRotationSeconds: clampInt(source.cardRotationSeconds, 5, 1, 60),
    newsSpotlightNonKeywordPercent: clampInt(source.newsSpotlightNonKeywordPercent, 50, 0, 100),
    needsAttentionWindowAmount: clampInt(source.needsAttentionWindowAmount, 1, 1, 999),
    needsAttentionWindowUnit: oneOf(source.needsAttentionWindowUnit, units, "weeks"),
  };
}

export function normalizeInsightsSettings(value: unknown): InsightsSettings {
  const source = objectOf(value);
  return {
    recommendationRefreshAmount: clampInt(source.recommendationRefreshAmount, 1, 1, 999),
    recommendationRefreshUnit: oneOf(source.recommendationRefreshUnit, units, "weeks"),
    trendsRefreshAmount: clampInt(source.trendsRefreshAmount, 1, 1, 999),
    trendsRefreshUnit: oneOf(source.trendsRefreshUnit, units, "weeks"),
    newsFeedRefreshAmount: clampInt(source.newsFeedRefreshAmount, 2, 1, 999),
    newsFeedRefreshUnit: oneOf(source.newsFeedRefreshUnit, units, "days"),
  };
}

export function normalizeNewsFeedSettings(value: unknown): NewsFeedSettings {
  const source = objectOf(value);
  return {
    retentionAmount: clampInt(source.retentionAmount, 2, 1, 999),
    retentionUnit: oneOf(source.retentionUnit, units, "weeks"),
  };
}

const modelName = (value: unknown, fallback: string) => (typeof value === "string" ? value.trim() : fallback);

export function normalizeVectorDatabaseSettings(value: unknown): VectorDatabaseSettings {
  const source = objectOf(value);
  return {
    embeddingProvider: oneOf(
      source.embeddingProvider,
      ["ollama", "openai", "anthropic", "gemini", "perplexity"],
      "ollama",
    ),
    ollamaEmbeddingModel: modelName(source.ollamaEmbeddingModel, "nomic-embed-text"),
    openAiEmbeddingModel: modelName(source.openAiEmbeddingModel, ""),
    anthropicEmbeddingModel: modelName(source.anthropicEmbeddingModel, ""),
    geminiEmbeddingModel: modelName(source.geminiEmbeddingModel, ""),
    perplexityEmbeddingModel: modelName(source.perplexityEmbeddingModel, ""),
    embeddingDimensions: clampInt(source.embeddingDimensions, 64, 16, 4096),
    embeddingBatchSize: clampInt(source.embeddingBatchSize, 16, 1, 256),
  };
}

export function normalizeProductTourState(value: unknown): ProductTourState {
  const source = objectOf(value);
  const state: ProductTourState = {
    version: 1,
    status: oneOf(source.status, ["not_started", "in_progress", "completed", "skipped"], "not_started"),
  };
  for (const field of ["lastStepId", "completedAt", "skippedAt"] as const) {
    const text = optionalTrimmed(source[field]);
    if (text) state[field] = text;
  }
  return state;
}
