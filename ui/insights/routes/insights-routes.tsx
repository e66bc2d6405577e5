// A project's Insights section: "/projects/$projectId/insights/$insightPanel",
// and the article reader at "/projects/$projectId/news/article/$articleId".
// Only panels that are built are routed; the section's own address shows the
// overview of their highlight cards, and any other panel is not found.
import { Suspense, lazy } from "react";
import { createRoute, notFound, rootRouteId, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../components";
import { builtInsightPanels, normalizeNewsArticleSearch, projectRouteGuard } from "../../routing";

const pages = () => import("./insights-pages");
const Section = lazy(async () => ({ default: (await pages()).InsightsSectionPage }));
const Article = lazy(async () => ({ default: (await pages()).NewsArticlePage }));
const Overview = lazy(async () => ({ default: (await pages()).InsightsOverviewPage }));

export function createInsightsRoutes(parent: AnyRoute) {
  const section = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/insights",
    ...projectRouteGuard,
    component: () => {
      const { projectId } = section.useParams();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading insights..." />}>
          <Overview key={projectId} projectId={projectId} />
        </Suspense>
      );
    },
  });
  const panel = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/insights/$insightPanel",
    ...projectRouteGuard,
    beforeLoad: ({ params }) => {
      // A panel not built is a page not found, not a missing project.
      if (!(builtInsightPanels as readonly string[]).includes(params.insightPanel))
        throw notFound({ routeId: rootRouteId });
    },
    component: () => {
      const { projectId, insightPanel } = panel.useParams();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading insights..." />}>
          <Section key={projectId} projectId={projectId} panel={insightPanel} />
        </Suspense>
      );
    },
  });
  const article = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/news/article/$articleId",
    ...projectRouteGuard,
    validateSearch: normalizeNewsArticleSearch,
    component: () => {
      const { projectId, articleId } = article.useParams();
      const search = article.useSearch();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading article..." />}>
          <Article
            key={`${projectId}:${articleId}:${search.url}`}
            projectId={projectId}
            articleId={articleId}
            {...search}
          />
        </Suspense>
      );
    },
  });
  return [section, panel, article];
}
