// A project's page and its section addresses. "/projects/$projectId" is the
// overview; "/projects/$projectId/overview" goes there; a section whose page
// is not built yet is not found. The page loads when first shown.
import { Suspense, lazy } from "react";
import { createRoute, notFound, redirect, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../../components";
import { projectRouteGuard } from "../../../routing";

const ProjectDetailPage = lazy(async () => ({ default: (await import("./project-pages")).ProjectDetailPage }));

function ProjectOverviewRoute({ projectId }: { projectId: string }) {
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading project..." />}>
      <ProjectDetailPage projectId={projectId} />
    </Suspense>
  );
}

export function createProjectRoutes(parent: AnyRoute) {
  const overview = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId",
    ...projectRouteGuard,
    component: () => <ProjectOverviewRoute projectId={overview.useParams().projectId} />,
  });
  // Built sections have routes of their own, which win over this one.
  const section = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/$section",
    beforeLoad: ({ params }) => {
      if (params.section === "overview")
        throw redirect({ to: "/projects/$projectId", params: { projectId: params.projectId } });
      throw notFound();
    },
  });
  return [overview, section];
}
