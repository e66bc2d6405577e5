// Everything the home page's cards read, from the shared query cache: the
// projects with their tasks, the history catalogue, the assistant threads,
// the home page settings and the retained articles of every project with saved
// feeds; and what the cards derive from them, recomputed when inputs change.
import { useMemo } from "react";
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import {
  normalizeHomePageSettings,
  projectWorkspaceQuery,
  useHomePageSettings,
  type HomePageSettings,
  type Project,
  type Task,
  useProjects,
} from "../../data";
import type { AssistantThread } from "../../ai";
import { useAssistantThreads } from "../../assistant/hooks/use-assistant-threads";
import type { HistoryEntry } from "../../stores/history-types";
import { readFeeds } from "../../workspace/insights/news-feed-metadata";
import { fetchProjectNewsFeed, newsFeedQueryKey } from "../../workspace/insights/news-feed-service";
import { useWorkspaceHistory } from "../history/use-workspace-history";
import { buildNewsSpotlightCandidates, readProjectNewsFeed, type NewsSpotlightCandidate } from "./news-spotlight";
import { rankProjectActivity, type ProjectActivitySummary } from "./project-activity";
import { computeTaskBuckets, type TaskBuckets } from "./task-buckets";

export interface HomeData {
  projects: Project[];
  projectMap: ReadonlyMap<string, Project>;
  tasks: Task[];
  tasksLoading: boolean;
  projectsLoading: boolean;
  buckets: TaskBuckets;
  ranked: ProjectActivitySummary[];
  history: HistoryEntry[];
  historyLoading: boolean;
  threads: AssistantThread[];
  settings: HomePageSettings;
  newsCandidates: NewsSpotlightCandidate[];
  newsLoading: boolean;
  hasNewsFeeds: boolean;
}

const newsStaleMs = 5 * 60_000;
const newsRefetchMs = 15 * 60_000;

// Kept at the top so each combined value keeps its identity while its queries' data stays the same.
const allTasks = <T>(results: readonly { data?: { tasks: T[] } | null; isPending: boolean }[]) => ({
  tasks: results.flatMap((result) => result.data?.tasks ?? []),
  pending: results.some((result) => result.isPending),
});
const articlesOf = <T>(results: readonly { data?: { articles: T[] }; isPending: boolean }[]) => ({
  articles: results.map((result) => result.data?.articles ?? []),
  pending: results.some((result) => result.isPending),
});

export function useHomeData(): HomeData {
  const desktop = isDesktopShell();
  const projectsQuery = useProjects();
  const { events: history, isLoading: historyLoading, projectMap } = useWorkspaceHistory();
  const projects = useMemo(() => [...projectMap.values()], [projectMap]);
  const queryClient = useQueryClient();
  const workspaces = useQueries({
    queries: projects.map((project) => ({
      ...projectWorkspaceQuery(queryClient, project.id),
      enabled: desktop,
    })),
    combine: allTasks,
  });
  const { tasks } = workspaces;
  const feeds = useMemo(
    () =>
      projects
        .map((project) => ({ project, sources: readFeeds(project), ...readProjectNewsFeed(project.metadata) }))
        .filter((feed) => feed.sources.length > 0),
    [projects],
  );
  // The same refresh, under the same key, as the project's News Feed panel.
  const news = useQueries({
    queries: feeds.map((feed) => ({
      queryKey: newsFeedQueryKey(feed.project.id, feed.sources),
      queryFn: () => fetchProjectNewsFeed(feed.project.id, feed.sources),
      enabled: desktop,
      staleTime: newsStaleMs,
      refetchInterval: newsRefetchMs,
    })),
    combine: articlesOf,
  });
  const newsArticles = news.articles;
  const newsCandidates = useMemo(
    () => buildNewsSpotlightCandidates(feeds.map((feed, index) => ({ ...feed, articles: newsArticles[index] ?? [] }))),
    [feeds, newsArticles],
  );
  const settingsData = useHomePageSettings().data;
  const settings = useMemo(() => settingsData ?? normalizeHomePageSettings({}), [settingsData]);
  const buckets = useMemo(() => computeTaskBuckets(tasks), [tasks]);
  const ranked = useMemo(() => rankProjectActivity(projects, tasks, history), [projects, tasks, history]);
  const threads = useAssistantThreads();
  return {
    projects,
    projectMap,
    tasks,
    buckets,
    ranked,
    history,
    historyLoading,
    threads,
    settings,
    newsCandidates,
    tasksLoading: desktop && workspaces.pending,
    projectsLoading: desktop && projectsQuery.isPending,
    newsLoading: news.pending,
    hasNewsFeeds: feeds.length > 0,
  };
}
