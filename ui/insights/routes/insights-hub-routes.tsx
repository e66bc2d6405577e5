// The insights hub at "/insights", across all work or the project named by
// the trimmed search value `projectId`. The shell hands in note creation,
// since a part reaches the knowledge base only through what it is given.
import { Suspense, lazy, useState } from "react";
import type { QueryClient } from "@tanstack/react-query";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { isDesktopShell } from "../../bridge";
import { RouteLoadingFallback } from "../../components";
import { textSearchValue } from "../../routing";
import type { CreateNote } from "../hub/scenario-mode-card";
import { hubTasksQuery } from "../hub/hub-task-read";

type HubModule = typeof import("../hub/insights-hub-page");
let loadedHub: HubModule | null = null;
const loadHub = () => import("../hub/insights-hub-page").then((module) => (loadedHub = module));
const Hub = lazy(async () => ({ default: (await loadHub()).InsightsHubPage }));

// Once its code is in, the page is drawn at once: through `lazy` it would
// suspend for a turn even so, and a shown fallback holds the page back for
// React's reveal throttle. Chosen once per visit, so the page is never
// replaced (and its chosen card lost) when the code arrives.
function HubPage(props: Parameters<HubModule["InsightsHubPage"]>[0]) {
  const [Page] = useState(() => loadedHub?.InsightsHubPage ?? null);
  if (Page) return <Page {...props} />;
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading Zivezed..." />}>
      <Hub {...props} />
    </Suspense>
  );
}

// The page's code is fetched once the window is idle after start-up, so
// opening Zivezed starts reading the work at once instead of waiting for it.
function preloadHubWhenIdle() {
  if (typeof window === "undefined") return;
  const whenIdle = window.requestIdleCallback ?? ((run: () => void) => window.setTimeout(run, 2000));
  whenIdle(() => void loadHub().catch(() => undefined));
}

export function normalizeHubSearch(search: Record<string, unknown>): { projectId?: string } {
  const projectId = textSearchValue(search.projectId)?.trim();
  return projectId ? { projectId } : {};
}

export function createInsightsHubRoutes(parent: AnyRoute, createNote: CreateNote) {
  preloadHubWhenIdle();
  const hub = createRoute({
    getParentRoute: () => parent,
    path: "/insights",
    validateSearch: normalizeHubSearch,
    // The scope's task read starts with the navigation, not once the page has
    // been drawn; the page's own read of the same scope joins it. Not awaited,
    // so the page shows at once.
    loaderDeps: ({ search }) => ({ projectId: search.projectId ?? null }),
    loader: ({ context, deps }: { context: { queryClient: QueryClient }; deps: { projectId: string | null } }) => {
      if (isDesktopShell()) void context.queryClient.prefetchQuery(hubTasksQuery(deps.projectId));
    },
    component: () => {
      const { projectId } = hub.useSearch();
      return <HubPage projectId={projectId ?? null} createNote={createNote} />;
    },
  });
  return [hub];
}
