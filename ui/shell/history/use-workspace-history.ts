// The history catalogue for pages: every project, each project's notes and
// tasks (the shared project-workspace cache), the user's progression events
// (re-read every 15 s), the assistant threads and the recorded events, merged
// whenever one of them changes.
import { useMemo } from "react";
import { useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { projectWorkspaceQuery, useProjects, type Project, type ProjectWorkspace } from "../../data";
import { useAssistantThreads } from "../../assistant/hooks/use-assistant-threads";
import { buildHistoryCatalogue } from "./history-catalogue";
import { useHistoryStore } from "../../stores";
import type { HistoryEntry } from "../../stores/history-types";
import { listUserProgressionEvents } from "./progression-history-source";

export const historyProgressionKey = ["history", "progression-events"] as const;
const noProjects: Project[] = [];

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

  const events = useMemo(
    () =>
      buildHistoryCatalogue({ storeEvents, progressionEvents: progression.data ?? [], projects, workspaces, threads }),
    [storeEvents, progression.data, projects, workspaces, threads],
  );
  const projectMap = useMemo(() => new Map(projects.map((project) => [project.id, project])), [projects]);
  const isLoading = desktop && (projectsQuery.isPending || progression.isPending || workspaceQueries.pending);
  return { events, isLoading, projectMap };
}
