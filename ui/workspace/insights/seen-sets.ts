// Which items of a project the user has looked at: a list of review ids per
// project under one local-storage key, announced with a window event. The
// analysis cards keep theirs beside the trends view's last visit, so a write
// keeps the other fields of the project's entry.
import {
  dispatchWindowEvent,
  isPlainObject,
  nowIso,
  readSharedStoredJson,
  writeStoredText,
  storageKeys,
} from "../../data";
import { contentHash } from "./content-hash";
import type { AiRecommendation, StoredAiRecommendations } from "./ai-recommendations";
import type { RuleRecommendation } from "./rule-recommendations";

export interface SeenSet {
  key: string;
  field: string;
  event: string;
}

export const recommendationSeenSet: SeenSet = {
  key: storageKeys.recommendationReview,
  field: "seenIds",
  event: "tavorin:insights-recommendation-review-state-changed",
};
export const analysisSeenSet: SeenSet = {
  key: storageKeys.trendsAnalysisReview,
  field: "analysisSeenIds",
  event: "tavorin:insights-trends-analysis-review-state-changed",
};

const readAll = (set: SeenSet): Record<string, unknown> => {
  const stored = readSharedStoredJson(set.key);
  return isPlainObject(stored) ? stored : {};
};

export function seenIdsOf(set: SeenSet, projectId: string, all: Record<string, unknown> = readAll(set)): string[] {
  const entry = all[projectId];
  const ids = isPlainObject(entry) ? entry[set.field] : undefined;
  return Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : [];
}

function writeSeen(set: SeenSet, projectId: string, ids: string[]): void {
  const all = readAll(set);
  const entry = isPlainObject(all[projectId]) ? (all[projectId] as Record<string, unknown>) : {};
  writeStoredText(
    set.key,
    JSON.stringify({ ...all, [projectId]: { ...entry, [set.field]: ids, updatedAt: nowIso() } }),
  );
  dispatchWindowEvent(set.event, { projectId });
}

export function markSeen(set: SeenSet, projectId: string, id: string): void {
  const ids = seenIdsOf(set, projectId);
  if (!ids.includes(id)) writeSeen(set, projectId, [...ids, id]);
}

export function markUnseen(set: SeenSet, projectId: string, id: string): void {
  const ids = seenIdsOf(set, projectId);
  if (ids.includes(id))
    writeSeen(
      set,
      projectId,
      ids.filter((seen) => seen !== id),
    );
}

export const ruleReviewId = (item: RuleRecommendation) =>
  `rule:${item.id}:${contentHash([item.title, item.body, item.approach ?? ""].join("|"))}`;

export const aiReviewId = (
  stored: Pick<StoredAiRecommendations, "lastGeneratedAt" | "generatedAt">,
  item: AiRecommendation,
  index: number,
) =>
  `ai:${stored.lastGeneratedAt ?? stored.generatedAt ?? "none"}:${index}:${contentHash([item.category, item.title, item.detail, item.relatedInsightPanel ?? "none"].join("|"))}`;

export function unreadCount(reviewIds: readonly string[], seen: readonly string[]): number {
  const seenSet = new Set(seen);
  return new Set(reviewIds.filter((id) => !seenSet.has(id))).size;
}
