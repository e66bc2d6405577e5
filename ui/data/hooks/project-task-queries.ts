// One project's tasks live in the cache once, under the project's tasks key,
// and its notes under its notes key. The board, the overview, the knowledge
// base and every workspace read (notifications, home, history) take them from
// there, so a page that shows tasks or notes beside the workspace reads them
// once: a workspace read joins the read in flight, or takes the cached list
// while it is fresh. A task or note write refreshes its key, which every one of
// them follows.
import type { QueryClient } from "@tanstack/react-query";
import { queryKeys } from "../api/query-keys";
import { TaskRepository } from "../api/projects/task-repository";
import { projectService } from "../services/project-service";
import { projectNotesQuery } from "./knowledge-reads";
import { projectWorkspaceKey } from "./project-mutations";

const taskRepository = new TaskRepository();

export const projectTasksQuery = (projectId: string) => ({
  queryKey: queryKeys.tasks(projectId),
  queryFn: () => taskRepository.listByProject(projectId),
});

export const projectWorkspaceQuery = (queryClient: QueryClient, projectId: string) => ({
  queryKey: projectWorkspaceKey(projectId),
  queryFn: () =>
    projectService.getWorkspace(projectId, {
      tasks: () => queryClient.fetchQuery(projectTasksQuery(projectId)),
      notes: () => queryClient.fetchQuery(projectNotesQuery(projectId)),
    }),
});
