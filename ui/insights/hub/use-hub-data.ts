// The reads of the insights hub for its scope (every project or one): the
// projects, their tasks, the stored AI suggestions and each project's retained
// articles, kept for five minutes per project. `refresh` reads all of them
// again; task writes go through the shared task update and refresh the hub's
// task read, which the per-project invalidation does not reach.
import { useMemo } from "react";
import { useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import {
  queryKeyPrefixes,
  queryKeys,
  useProjects,
  type NewsArticle,
  type Project,
  type UpdateTaskInput,
} from "../../data";
import { loadAiRecommendations } from "../../workspace/insights/ai-recommendations";
import { useInsightStorageVersion } from "../../workspace/insights/insight-counts";
import { listProjectNewsArticles } from "../../workspace/insights/news-feed-service";
import { useUpdateTask } from "../../workspace/work-items/use-tasks";
import { opportunitiesOf } from "./hub-model";
import { hubTasksQuery } from "./hub-task-read";

const signalCacheMs = 5 * 60_000;
const signalsKey = (projectId: string) => [...queryKeys.newsFeed(projectId), "retained"] as const;

export interface HubArticle extends NewsArticle {
  projectId: string;
  projectName: string;
}

// `withSignals`: read the retained articles (only the Signals card shows
// them). `withAllTasks`: read every project's tasks in a project scope too
// (the summary e-mail covers projects beyond the scope).
export function useHubData(scopeProjectId: string | null, withSignals: boolean, withAllTasks = false) {
  const client = useQueryClient();
  const projectList = useProjects();
  const allProjects = useMemo(() => projectList.data ?? [], [projectList.data]);
  const projects: Project[] = useMemo(
    () => (scopeProjectId ? allProjects.filter((project) => project.id === scopeProjectId) : allProjects),
    [allProjects, scopeProjectId],
  );
  const tasks = useQuery({ ...hubTasksQuery(scopeProjectId), enabled: isDesktopShell() });
  const everyTask = useQuery({
    ...hubTasksQuery(null),
    enabled: isDesktopShell() && withAllTasks && scopeProjectId !== null,
  });
  const articleReads = useQueries({
    queries: projects.map((project) => ({
      queryKey: signalsKey(project.id),
      queryFn: () => listProjectNewsArticles(project.id),
      staleTime: signalCacheMs,
      enabled: withSignals && isDesktopShell(),
    })),
  });
  const articleData = articleReads.map((read) => read.data);
  const articles: HubArticle[] = useMemo(
    () =>
      projects.flatMap((project, index) =>
        (articleData[index] ?? []).map((article) => ({ ...article, projectId: project.id, projectName: project.name })),
      ),
    [projects, ...articleData], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const storageVersion = useInsightStorageVersion();
  const opportunities = useMemo(
    () => opportunitiesOf(projects, (projectId) => loadAiRecommendations(projectId)?.items ?? []),
    [projects, storageVersion], // eslint-disable-line react-hooks/exhaustive-deps
  );

  const update = useUpdateTask();
  const updateTask = async (taskId: string, input: UpdateTaskInput) => {
    await update.mutateAsync({ taskId, input });
    await client.invalidateQueries({ queryKey: queryKeyPrefixes.tasks });
  };
  const refresh = () =>
    Promise.all([
      client.invalidateQueries({ queryKey: queryKeyPrefixes.projects }),
      client.invalidateQueries({ queryKey: queryKeyPrefixes.tasks }),
      client.invalidateQueries({ queryKey: queryKeyPrefixes.newsFeed }),
    ]);

  return {
    allProjects,
    projects,
    tasks: tasks.data ?? [],
    articles,
    opportunities,
    allTasks: (scopeProjectId === null ? tasks.data : everyTask.data) ?? null,
    loading: projectList.isPending || tasks.isPending,
    error: projectList.error ?? tasks.error,
    updateTask,
    refresh,
  };
}
