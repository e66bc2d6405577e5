// Cached project reads and writes for pages. Reads only run inside the desktop
// shell; a hook given no id stays disabled under a placeholder key.
import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { queryKeys } from "../api/query-keys";
import { projectService } from "../services/project-service";
import { projectWorkspaceQuery } from "./project-task-queries";
import { createProjectMutation, deleteProjectMutation, updateProjectMutation } from "./project-mutations";

export const useProjects = () =>
  useQuery({ queryKey: queryKeys.projects, queryFn: () => projectService.listProjects(), enabled: isDesktopShell() });

// One project by its id: null when the workspace has none with that id.
export const projectQuery = (id: string) =>
  queryOptions({ queryKey: queryKeys.project(id), queryFn: () => projectService.getProject(id) });

export const useProject = (id?: string | null) =>
  useQuery({
    ...projectQuery(id ?? ""),
    queryKey: id ? queryKeys.project(id) : ["projects", "empty"],
    enabled: Boolean(id) && isDesktopShell(),
  });

export function useProjectWorkspace(id?: string | null) {
  const workspace = projectWorkspaceQuery(useQueryClient(), id ?? "");
  return useQuery({
    ...workspace,
    queryKey: id ? workspace.queryKey : ["project-workspace", "empty"],
    enabled: Boolean(id) && isDesktopShell(),
  });
}

export function useCreateProject() {
  return useMutation(createProjectMutation(useQueryClient(), projectService));
}

// A caller that reports a failure in its own words asks for no failure toast,
// so the user sees one message, not two.
export function useUpdateProject(options: { failureToast?: boolean } = {}) {
  const mutation = updateProjectMutation(useQueryClient(), projectService);
  return useMutation(options.failureToast === false ? { ...mutation, onError: undefined } : mutation);
}

export function useDeleteProject() {
  return useMutation(deleteProjectMutation(useQueryClient(), projectService));
}
