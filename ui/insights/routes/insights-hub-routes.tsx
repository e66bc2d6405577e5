// The insights hub at "/insights", across all work or the project named by
// the trimmed search value `projectId`.
import { Suspense, lazy } from "react";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../components";
import { textSearchValue } from "../../routing";

const Hub = lazy(async () => ({ default: (await import("../hub/insights-hub-page")).InsightsHubPage }));

export function normalizeHubSearch(search: Record<string, unknown>): { projectId?: string } {
  const projectId = textSearchValue(search.projectId)?.trim();
  return projectId ? { projectId } : {};
}

export function createInsightsHubRoutes(parent: AnyRoute) {
  const hub = createRoute({
    getParentRoute: () => parent, path: "/insights", validateSearch: normalizeHubSearch,
    component: () => {
      const { projectId } = hub.useSearch();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading Zivezed..." />}>
          <Hub key={projectId ?? "all"} projectId={projectId ?? null} />
        </Suspense>
      );
    },
  });
  return [hub];
}
