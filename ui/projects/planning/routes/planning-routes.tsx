// The planning routes under a project: the Strategy section and one framework
// on its own. The pages load when first shown. A framework's address may carry
// the wizard to open ("generate" or "revise"); any other action is dropped.
import { Suspense, lazy } from "react";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../../components";
import { projectRouteGuard } from "../../../routing";

const pages = () => import("./planning-pages");
const Section = lazy(async () => ({ default: (await pages()).PlanningSectionPage }));
const Framework = lazy(async () => ({ default: (await pages()).PlanningFrameworkPage }));

export type PlanningFrameworkAction = "generate" | "revise";

export function planningFrameworkSearch(search: Record<string, unknown>): { action?: PlanningFrameworkAction } {
  return search.action === "generate" || search.action === "revise" ? { action: search.action } : {};
}

export function createPlanningRoutes(parent: AnyRoute) {
  const section = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/planning",
    ...projectRouteGuard,
    component: () => (
      <Suspense fallback={<RouteLoadingFallback message="Loading strategy..." />}>
        <Section projectId={section.useParams().projectId} />
      </Suspense>
    ),
  });
  const framework = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/planning/$frameworkId",
    ...projectRouteGuard,
    validateSearch: planningFrameworkSearch,
    component: () => {
      const { projectId, frameworkId } = framework.useParams();
      const { action } = framework.useSearch();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading framework..." />}>
          <Framework key={frameworkId} projectId={projectId} frameworkId={frameworkId} action={action} />
        </Suspense>
      );
    },
  });
  return [section, framework];
}
