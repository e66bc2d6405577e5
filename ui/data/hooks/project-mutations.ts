// Cache behaviour of the project writes, kept apart from React so it can be
// exercised with a bare QueryClient. A stored project replaces its cached
// entries (list counts are kept); each write then refreshes the momentum reads,
// records its history event and shows its toast.
import type { MutationOptions, QueryClient } from "@tanstack/react-query";
import { nowIso } from "../api/conventions";
import type { CreateProjectInput, UpdateProjectInput } from "../api/projects/project-repository";
import { momentumKeyPrefixes, queryKeys } from "../api/query-keys";
import type { ProjectService, ProjectWorkspace } from "../services/project-service";
import type { Project } from "../types/records";
import { projectFeedback, type ProjectHistoryEvent } from "./project-feedback";

export const projectWorkspaceKey = queryKeys.projectWorkspace;

export function applyProjectToCache(queryClient: QueryClient, project: Project): void {
  queryClient.setQueryData<Project>(queryKeys.project(project.id), project);
  queryClient.setQueryData<Project[]>(queryKeys.projects, (list) =>
    list?.map((entry) =>
      entry.id === project.id
        ? { ...entry, ...project, noteCount: entry.noteCount, taskCount: entry.taskCount }
        : entry,
    ),
  );
  queryClient.setQueryData<ProjectWorkspace | null>(projectWorkspaceKey(project.id), (workspace) =>
    workspace ? { ...workspace, project } : workspace,
  );
  projectFeedback().renameProjectTabs(project.id, project.name);
}

async function refreshMomentum(queryClient: QueryClient): Promise<void> {
  await Promise.all(momentumKeyPrefixes.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

function historyEvent(action: ProjectHistoryEvent["action"], project: Project, timestamp: string): ProjectHistoryEvent {
  return {
    action,
    entityType: "project",
    entityId: project.id,
    projectId: project.id,
    projectName: project.name,
    title: project.name,
    timestamp,
  };
}

const failure = (title: string) => (error: unknown) =>
  projectFeedback().showToast({ variant: "error", title, body: projectFeedback().errorMessageOf(error) });

export function createProjectMutation(
  queryClient: QueryClient,
  service: ProjectService,
): MutationOptions<Project, unknown, CreateProjectInput> {
  return {
    mutationFn: (input) => service.createProject(input),
    onSuccess: async (project) => {
      applyProjectToCache(queryClient, project);
      projectFeedback().recordEvent(historyEvent("created", project, project.createdAt));
      await queryClient.invalidateQueries({ queryKey: queryKeys.projects, exact: true });
      await refreshMomentum(queryClient);
      projectFeedback().showToast({
        variant: "success",
        title: "Project created",
        body: `"${project.name}" is ready.`,
      });
    },
    onError: failure("Could not create project"),
  };
}

export interface UpdateProjectVariables {
  projectId: string;
  input: UpdateProjectInput;
}

export function updateProjectMutation(
  queryClient: QueryClient,
  service: ProjectService,
): MutationOptions<Project, unknown, UpdateProjectVariables> {
  return {
    mutationFn: ({ projectId, input }) => service.updateProject(projectId, input),
    onSuccess: async (project) => {
      applyProjectToCache(queryClient, project);
      projectFeedback().recordEvent(historyEvent("updated", project, project.updatedAt));
      await refreshMomentum(queryClient);
    },
    onError: failure("Could not update project"),
  };
}

export function deleteProjectMutation(
  queryClient: QueryClient,
  service: ProjectService,
): MutationOptions<Project, unknown, string> {
  return {
    mutationFn: (id) => service.deleteProject(id),
    onSuccess: async (project) => {
      projectFeedback().recordEvent(historyEvent("deleted", project, nowIso()));
      queryClient.removeQueries({ queryKey: queryKeys.project(project.id), exact: true });
      await queryClient.invalidateQueries({ queryKey: queryKeys.projects });
      await refreshMomentum(queryClient);
      projectFeedback().showToast({
        variant: "success",
        title: "Project deleted",
        body: `"${project.name}" was deleted.`,
      });
    },
    onError: failure("Could not delete project"),
  };
}
