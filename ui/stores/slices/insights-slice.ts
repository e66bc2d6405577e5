// The insight pages' hand-over state: the latest trends snapshot and keyword
// bank of each project.
import type { TrendsKeywordBank, TrendsSnapshot } from "../app-store-types";
import type { SliceSet } from "./slice-setters";

export interface InsightsState {
  latestTrendsSnapshotByProjectId: Record<string, TrendsSnapshot>;
  latestTrendsKeywordBankByProjectId: Record<string, TrendsKeywordBank>;
}

export interface InsightsActions {
  setLatestTrendsSnapshot(projectId: string, snapshot: TrendsSnapshot): void;
  setLatestTrendsKeywordBank(projectId: string, bank: TrendsKeywordBank): void;
}

export const insightsDefaults = (): InsightsState => ({
  latestTrendsSnapshotByProjectId: {},
  latestTrendsKeywordBankByProjectId: {},
});

export function createInsightsSlice(set: SliceSet<InsightsState>): InsightsActions {
  return {
    setLatestTrendsSnapshot: (projectId, snapshot) =>
      set((state) => {
        const stored = state.latestTrendsSnapshotByProjectId[projectId];
        const same =
          stored !== undefined &&
          (["keyword", "geo", "requestedAt", "timeframeAmount", "timeframeUnit"] as const).every(
            (key) => stored[key] === snapshot[key],
          );
        return same
          ? state
          : { latestTrendsSnapshotByProjectId: { ...state.latestTrendsSnapshotByProjectId, [projectId]: snapshot } };
      }),
    // Always a new value: a bank is replaced whole by its page.
    setLatestTrendsKeywordBank: (projectId, bank) =>
      set((state) => ({
        latestTrendsKeywordBankByProjectId: { ...state.latestTrendsKeywordBankByProjectId, [projectId]: bank },
      })),
  };
}
