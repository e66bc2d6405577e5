// The history catalogue for pages: every project, each project's notes and
// tasks (the shared project-workspace cache), the user's progression events
// (re-read every 15 s), the assistant threads and the recorded events, merged
// whenever one of them changes.
import { startTransition, useEffect, useMemo, useState } from "react";
import { useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { projectWorkspaceQuery, useProjects, type Project, type ProjectWorkspace } from "../../data";
import { useAssistantThreads } from "../../assistant/hooks/use-assistant-threads";
import {
  buildHistoryCatalogue,
  historyCatalogueSteps,
  type HistorySources,
  type ProgressionHistoryEvent,
} from "./history-catalogue";
import { useHistoryStore } from "../../stores";
import type { HistoryEntry } from "../../stores/history-types";
import { listUserProgressionEvents } from "./progression-history-source";
import { runInSlices } from "../../workspace/insights/sliced-work";

export const historyProgressionKey = ["history", "progression-events"] as const;
const noProjects: Project[] = [];
const noEntries: HistoryEntry[] = [];
const noProgression: ProgressionHistoryEvent[] = [];

// Past this many notes and tasks the catalogue is built a slice at a time: a
// project of ten thousand tasks took 30-60 ms to catalogue, in the render that
// brought its tasks.
export const sliceHistoryAboveRows = 2000;

const rowsOf = (workspaces: readonly ProjectWorkspace[]) =>
  workspaces.reduce((rows, workspace) => rows + workspace.notes.length + workspace.tasks.length, 0);

// The catalogue of `sources`: built at once when small; otherwise in slices,
// with the last one built shown meanwhile (none before the first: `ready` is
// then false).
function useHistoryCatalogue(sources: HistorySources): { events: HistoryEntry[]; ready: boolean } {
  const sliced = rowsOf(sources.workspaces) > sliceHistoryAboveRows;
  const atOnce = useMemo(() => (sliced ? null : buildHistoryCatalogue(sources)), [sliced, sources]);
  const [built, setBuilt] = useState<HistoryEntry[] | null>(null);
  useEffect(() => {
    if (!sliced) return;
    let current = true;
    void runInSlices(historyCatalogueSteps(sources)).then((events) => {
      if (current) startTransition(() => setBuilt(events));
    });
    return () => {
      current = false;
    };
  }, [sliced, sources]);
  if (atOnce) return { events: atOnce, ready: true };
  return { events: built ?? noEntries, ready: built !== null };
}

// Kept at the top so the combined value keeps its identity while no workspace changes.
const loadedWorkspaces = (results: readonly { data?: ProjectWorkspace | null; isPending: boolean }[]) => ({
  workspaces: results.flatMap((result) => (result.data ? [result.data] : [])),
  pending: results.some((result) => result.isPending),
});

export interface WorkspaceHistory {
  events: HistoryEntry[];
  isLoading: boolean;
  projectMap: ReadonlyMap<string, Project>;
}

export function useWorkspaceHistory(): WorkspaceHistory {
  const desktop = isDesktopShell();
  const projectsQuery = useProjects();
  const projects = projectsQuery.data ?? noProjects;
  const progression = useQuery({
    queryKey: historyProgressionKey,
    queryFn: () => listUserProgressionEvents(),
    enabled: desktop,
    refetchInterval: 15_000,
  });
  const queryClient = useQueryClient();
  const workspaceQueries = useQueries({
    queries: projects.map((project) => ({
      ...projectWorkspaceQuery(queryClient, project.id),
      enabled: desktop,
    })),
    combine: loadedWorkspaces,
  });
  const { workspaces } = workspaceQueries;
  const threads = useAssistantThreads();
  const storeEvents = useHistoryStore((state) => state.events);

  const progressionEvents = progression.data ?? noProgression;
  const sources = useMemo(
    () => ({ storeEvents, progressionEvents, projects, workspaces, threads }),
    [storeEvents, progressionEvents, projects, workspaces, threads],
  );
  const { events, ready } = useHistoryCatalogue(sources);
  const projectMap = useMemo(() => new Map(projects.map((project) => [project.id, project])), [projects]);
  const isLoading = desktop && (projectsQuery.isPending || progression.isPending || workspaceQueries.pending || !ready);
  return { events, isLoading, projectMap };
}
