// What the insight panels (news feed, trends, recommendations, progress notes
// and the project analysis) tell the notifications about one project. This
// build has no insight panels, so the reader reports nothing: no unseen
// items, no review due, and generation times that are unknown rather than
// "never run".
export interface InsightSignals {
  tracked: boolean;
  progressUnreadCount: number;
  trendsUnreadCount: number;
  recommendationUnreadCount: number;
  newsFeedNeedsAttention: boolean;
  newsFeedLastVisitedAt: string | null;
  progressGenerationLastAt: string | null;
  analysisGenerationLastAt: string | null;
  staleChecks?: { progress: boolean; analysis: boolean };
}

export const untrackedInsightSignals: InsightSignals = {
  tracked: false,
  progressUnreadCount: 0,
  trendsUnreadCount: 0,
  recommendationUnreadCount: 0,
  newsFeedNeedsAttention: false,
  newsFeedLastVisitedAt: null,
  progressGenerationLastAt: null,
  analysisGenerationLastAt: null,
};

export type InsightSignalReader = (projectId: string) => InsightSignals;

let reader: InsightSignalReader = () => untrackedInsightSignals;

// The insight panels register their reader here when they are part of the build.
export function setInsightSignalReader(next: InsightSignalReader | null): void {
  reader = next ?? (() => untrackedInsightSignals);
}

export function readInsightSignals(projectId: string): InsightSignals {
  return reader(projectId);
}
