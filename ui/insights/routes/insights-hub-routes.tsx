// The insights hub at "/insights", across all work or the project named by
// the trimmed search value `projectId`. The shell hands in note creation,
// since a part reaches the knowledge base only through what it is given.
import { Suspense, lazy } from "react";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../components";
import { textSearchValue } from "../../routing";
import type { CreateNote } from "../hub/scenario-mode-card";

const loadHub = () => import("../hub/insights-hub-page");
const Hub = lazy(async () => ({ default: (await loadHub()).InsightsHubPage }));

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
    getParentRoute: () => parent, path: "/insights", validateSearch: normalizeHubSearch,
    component: () => {
      const { projectId } = hub.useSearch();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading Zivezed..." />}>
          <Hub projectId={projectId ?? null} createNote={createNote} />
        </Suspense>
      );
    },
  });
  return [hub];
}
