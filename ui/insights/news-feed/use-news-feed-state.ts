// The panel's working copy of the project's news-feed preferences. It starts
// from the stored preferences, is written back when the user changes it so that
// it differs from them, and starts again from the store whenever the stored
// values or the feed list change while no write of this project is waiting.
// A change of the store alone never writes: that would put an older copy back.
import { useEffect, useMemo, useRef, useState } from "react";
import type { Project } from "../../data";
import {
  hasStoredSourceSelection,
  isNewsFeedWritePending,
  readFeeds,
  readPreferences,
  type NewsFeedPreferences,
} from "../../workspace/insights/news-feed-metadata";

const sortedJson = (list: readonly string[]) => JSON.stringify([...list].sort());

export function samePreferences(a: NewsFeedPreferences, b: NewsFeedPreferences): boolean {
  return (
    a.autoRefresh === b.autoRefresh &&
    sortedJson(a.savedKeywords) === sortedJson(b.savedKeywords) &&
    sortedJson(a.selectedKeywordFilters) === sortedJson(b.selectedKeywordFilters) &&
    sortedJson(a.selectedSourceIds) === sortedJson(b.selectedSourceIds) &&
    a.timeframeMode === b.timeframeMode &&
    a.timeframeAmount === b.timeframeAmount &&
    a.timeframeUnit === b.timeframeUnit &&
    a.customStartDate === b.customStartDate &&
    a.customEndDate === b.customEndDate
  );
}

function initialState(project: Project): NewsFeedPreferences {
  const stored = readPreferences(project);
  const sources = readFeeds(project);
  const selectedSourceIds = hasStoredSourceSelection(project)
    ? stored.selectedSourceIds.filter((id) => sources.some((source) => source.id === id))
    : sources.map((source) => source.id);
  return { ...stored, selectedSourceIds };
}

export function useNewsFeedState(project: Project, save: (preferences: NewsFeedPreferences) => void) {
  const stored = useMemo(() => readPreferences(project), [project]);
  const sourceIds = readFeeds(project)
    .map((source) => source.id)
    .join("|");
  const storedJson = JSON.stringify(stored);
  const [state, setState] = useState(() => initialState(project));
  const fromStore = useRef(state);
  const latestStored = useRef(stored);
  latestStored.current = stored;

  useEffect(() => {
    if (isNewsFeedWritePending(project.id)) return;
    fromStore.current = initialState(project);
    setState(fromStore.current);
    // Only a change of what is stored starts the working copy again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id, storedJson, sourceIds]);

  useEffect(() => {
    if (state !== fromStore.current && !samePreferences(state, latestStored.current)) save(state);
  }, [state, save]);

  return [state, setState] as const;
}
