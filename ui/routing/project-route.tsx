// What every address under "/projects/$projectId" shares: before its page is
// drawn the route makes sure the project is in the cache, and an id the
// workspace does not know is not found. While the project is read the route
// shows its pending view, an unknown id its not-found view, and a failed read
// the route's error view with a retry; the pages themselves draw only a
// project that exists.
import { useSuspenseQuery, type QueryClient } from "@tanstack/react-query";
import { notFound } from "@tanstack/react-router";
import { EmptyStateCard, RouteLoadingFallback } from "../components";
import { projectQuery, type Project } from "../data";

export const projectMissingTitle = "Project missing";

export function ProjectMissing() {
  return (
    <div className="mx-auto max-w-3xl pt-8">
      <EmptyStateCard
        title={projectMissingTitle}
        description="The project could not be found in the local workspace database."
      />
    </div>
  );
}

function ProjectLoading() {
  return <RouteLoadingFallback message="Loading project..." />;
}

interface ProjectLoaderContext {
  params: { projectId: string };
  context: { queryClient: QueryClient };
}

export async function ensureProject({ params, context }: ProjectLoaderContext): Promise<void> {
  const project = await context.queryClient.ensureQueryData(projectQuery(params.projectId));
  if (!project) throw notFound();
}

// The route's project for its page. The loader has put it in the cache; one
// removed meanwhile (deleted elsewhere) is read again, and one that is gone
// shows the route's not-found view.
export function useRouteProject(projectId: string): Project {
  const { data } = useSuspenseQuery(projectQuery(projectId));
  if (!data) throw notFound();
  return data;
}

// Spread into each project route's options.
export const projectRouteGuard = {
  loader: ensureProject,
  pendingComponent: ProjectLoading,
  notFoundComponent: ProjectMissing,
} as const;
