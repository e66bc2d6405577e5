// The actions section of a project ("/projects/$projectId/actions", optionally
// opening the Work Items mode on a task) and one artifact's page under it. The
// pages bring the boards and editors, so this file imports them only lazily.
import { Suspense, lazy } from "react";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { z } from "../../../bridge";
import { RouteLoadingFallback } from "../../../components";
import { projectRouteGuard } from "../../../routing";

const Workspace = lazy(async () => ({ default: (await import("./actions-pages")).ActionsWorkspace }));

const actionsSearchSchema = z.object({
  view: z.catch(z.optional(z.string()), undefined),
  taskId: z.catch(z.optional(z.string()), undefined),
});

export function createActionsRoutes(parent: AnyRoute) {
  const section = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/actions",
    ...projectRouteGuard,
    validateSearch: actionsSearchSchema,
    component: () => {
      const { projectId } = section.useParams();
      const { view, taskId } = section.useSearch();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading artifacts..." />}>
          <Workspace
            key={`${projectId}:${view ?? ""}:${taskId ?? ""}`}
            projectId={projectId}
            initialView={view}
            initialTaskId={taskId}
          />
        </Suspense>
      );
    },
  });
  const artifact = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/actions/$artifactId",
    ...projectRouteGuard,
    component: () => {
      const { projectId, artifactId } = artifact.useParams();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading artifact..." />}>
          <Workspace key={`${projectId}:${artifactId}`} projectId={projectId} artifactId={artifactId} />
        </Suspense>
      );
    },
  });
  return [section, artifact];
}
