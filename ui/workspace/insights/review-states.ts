// What the user has looked at in a project's insights, kept per project in the
// web view's local storage and announced with a window event: when the News
// Feed and the Trends view were last visited (and whether a look is due again
// under the revisit windows of the insights settings), which analysis cards
// and recommendations were seen. Review ids carry a hash of their item's text,
// so an edited item counts as unread again.
import type { InsightsSettings, TimeUnit } from "../../data";
import { dispatchWindowEvent, readStoredJson, writeStoredText, storageKeys } from "../../data";

export const newsFeedReviewKey = storageKeys.newsFeedReview;
export const newsFeedReviewEvent = "tavorin:insights-news-feed-review-state-changed";

const day = 86_400_000;
const unitDays: Record<string, number> = { days: 1, weeks: 7, months: 30, years: 365 };

export function revisitWindowMs(amount: number, unit: TimeUnit | string, fallbackMs: number): number {
  const days = unitDays[unit];
  if (days === undefined) return fallbackMs;
  return Math.max(1, Math.round(amount)) * days * day;
}

export function revisitWindowText(amount: number, unit: string): string {
  const count = Math.max(1, Math.round(amount));
  return `${count} ${count === 1 ? unit.replace(/s$/, "") : unit}`;
}

const newsFeedWindowMs = (settings: InsightsSettings) =>
  revisitWindowMs(settings.newsFeedRefreshAmount, settings.newsFeedRefreshUnit, 2 * day);

function readAll(): Record<string, unknown> {
  const value = readStoredJson(newsFeedReviewKey);
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function newsFeedLastVisitedAt(projectId: string): string | null {
  const entry = readAll()[projectId];
  const visited =
    typeof entry === "object" && entry !== null ? (entry as Record<string, unknown>).lastVisitedAt : undefined;
  return typeof visited === "string" ? visited : null;
}

export function markNewsFeedVisited(projectId: string, time = new Date().toISOString()): void {
  writeStoredText(
    newsFeedReviewKey,
    JSON.stringify({ ...readAll(), [projectId]: { lastVisitedAt: time, updatedAt: new Date().toISOString() } }),
  );
  dispatchWindowEvent(newsFeedReviewEvent, { projectId });
}

export function isNewsFeedDue(projectId: string, settings: InsightsSettings, now = Date.now()): boolean {
  const visited = newsFeedLastVisitedAt(projectId);
  const time = visited ? Date.parse(visited) : Number.NaN;
  return Number.isNaN(time) || now - time >= newsFeedWindowMs(settings);
}

// h = h * 31 + code over UTF-16 code units, as an unsigned 32-bit value in base 36.
export function contentHash(text: string): string {
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(index)) >>> 0;
  return hash.toString(36);
}

export const trendsAnalysisReviewKey = storageKeys.trendsAnalysisReview;
export const trendsAnalysisReviewEvent = "tavorin:insights-trends-analysis-review-state-changed";

interface TrendsAnalysisReview {
  analysisSeenIds: string[];
  trendsLastVisitedAt: string | null;
  updatedAt: string;
}

const objectAt = (key: string): Record<string, unknown> => {
  const value = readStoredJson(key);
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
};
const textList = (value: unknown) =>
  Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];

export function readTrendsAnalysisReview(projectId: string): TrendsAnalysisReview {
  const entry = objectAt(trendsAnalysisReviewKey)[projectId];
  const record = typeof entry === "object" && entry !== null ? (entry as Record<string, unknown>) : {};
  return {
    analysisSeenIds: textList(record.analysisSeenIds),
    trendsLastVisitedAt: typeof record.trendsLastVisitedAt === "string" ? record.trendsLastVisitedAt : null,
    updatedAt: typeof record.updatedAt === "string" ? record.updatedAt : "",
  };
}

function writeTrendsAnalysisReview(projectId: string, change: Partial<TrendsAnalysisReview>): void {
  const next = { ...readTrendsAnalysisReview(projectId), ...change, updatedAt: new Date().toISOString() };
  writeStoredText(trendsAnalysisReviewKey, JSON.stringify({ ...objectAt(trendsAnalysisReviewKey), [projectId]: next }));
  dispatchWindowEvent(trendsAnalysisReviewEvent, { projectId });
}

export function markTrendsVisited(projectId: string, time = new Date().toISOString()): void {
  if (readTrendsAnalysisReview(projectId).trendsLastVisitedAt === time) return;
  writeTrendsAnalysisReview(projectId, { trendsLastVisitedAt: time });
}

export function markTrendsUnread(projectId: string): void {
  if (readTrendsAnalysisReview(projectId).trendsLastVisitedAt === null) return;
  writeTrendsAnalysisReview(projectId, { trendsLastVisitedAt: null });
}

const defaultTrendsAmount = 1;
const trendsWindowMs = (settings: InsightsSettings) =>
  revisitWindowMs(settings.trendsRefreshAmount, settings.trendsRefreshUnit, 7 * defaultTrendsAmount * day);

export function isTrendsDue(projectId: string, settings: InsightsSettings, now = Date.now()): boolean {
  const visited = readTrendsAnalysisReview(projectId).trendsLastVisitedAt;
  const time = visited ? Date.parse(visited) : Number.NaN;
  return Number.isNaN(time) || now - time >= trendsWindowMs(settings);
}

export const analysisSeenIds = (projectId: string) => new Set(readTrendsAnalysisReview(projectId).analysisSeenIds);

export function markAnalysisSeen(projectId: string, cardId: string): void {
  const seen = readTrendsAnalysisReview(projectId).analysisSeenIds;
  if (seen.includes(cardId)) return;
  writeTrendsAnalysisReview(projectId, { analysisSeenIds: [...seen, cardId] });
}

export function markAnalysisUnseen(projectId: string, cardId: string): void {
  const seen = readTrendsAnalysisReview(projectId).analysisSeenIds;
  if (!seen.includes(cardId)) return;
  writeTrendsAnalysisReview(projectId, { analysisSeenIds: seen.filter((id) => id !== cardId) });
}

export const recommendationReviewKey = storageKeys.recommendationReview;
export const recommendationReviewEvent = "tavorin:insights-recommendation-review-state-changed";

export const seenRecommendationIds = (projectId: string): string[] => {
  const entry = objectAt(recommendationReviewKey)[projectId];
  return textList(typeof entry === "object" && entry !== null ? (entry as Record<string, unknown>).seenIds : undefined);
};

function writeSeenRecommendations(projectId: string, seenIds: string[]): void {
  const entry = { seenIds, updatedAt: new Date().toISOString() };
  writeStoredText(
    recommendationReviewKey,
    JSON.stringify({ ...objectAt(recommendationReviewKey), [projectId]: entry }),
  );
  dispatchWindowEvent(recommendationReviewEvent, { projectId });
}

export function markRecommendationSeen(projectId: string, reviewId: string): void {
  const seen = seenRecommendationIds(projectId);
  writeSeenRecommendations(projectId, seen.includes(reviewId) ? seen : [...seen, reviewId]);
}

export const markRecommendationUnseen = (projectId: string, reviewId: string) =>
  writeSeenRecommendations(
    projectId,
    seenRecommendationIds(projectId).filter((id) => id !== reviewId),
  );

export const ruleRecommendationReviewId = (ruleId: string, item: { title: string; body: string; approach?: string }) =>
  `rule:${ruleId}:${contentHash([item.title, item.body, item.approach ?? ""].join("|"))}`;

export function aiRecommendationReviewId(
  list: { lastGeneratedAt: string | null; generatedAt: string | null },
  position: number,
  item: { category: string; title: string; detail: string; relatedInsightPanel?: string },
): string {
  const hash = contentHash([item.category, item.title, item.detail, item.relatedInsightPanel || "none"].join("|"));
  return `ai:${list.lastGeneratedAt ?? list.generatedAt ?? "none"}:${position}:${hash}`;
}
