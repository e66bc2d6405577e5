// The route tree: every address the front end can show is a child of one root
// route, whose page is the root layout and whose guard keeps a new
// installation in the setup wizard. Each part exports a factory of its routes,
// `create<Part>Routes(parent)` in its `routes/` folder, and this file only
// assembles them; any other address shows "Page not found". A route without an
// error view of its own gets the one that shows the sentence and a retry.
import type { QueryClient } from "@tanstack/react-query";
import { createRootRouteWithContext, createRouter, redirect, type RouterHistory } from "@tanstack/react-router";
import { createAccountRoutes } from "../account/routes/account-routes";
import { createAssistantRoutes } from "../assistant/routes/assistant-routes";
import { createInsightsRoutes } from "../insights/routes/insights-routes";
import { createInsightsHubRoutes } from "../insights/routes/insights-hub-routes";
import { createKnowledgeRoutes } from "../knowledge/routes/knowledge-routes";
import { createMeetingRoutes } from "../meetings/routes/meeting-routes";
import { knowledgeService } from "../knowledge/services/knowledge-service";
import { createPlanningRoutes } from "../projects/planning/routes/planning-routes";
import { createActionsRoutes } from "../projects/work-items/routes/actions-routes";
import { createProjectRoutes } from "../projects/overview/routes/project-routes";
import { createSetupRoutes } from "../setup/routes/setup-routes";
import { createSyncRoutes } from "../sync/routes/sync-routes";
import { RootLayout } from "./layout/root-layout";
import { StartingFrame } from "./layout/starting-frame";
import { createFirstRunGuard, type FirstRunGuard } from "./routes/first-run-guard";
import { RootRouteError, RouteError, RouteNotFound } from "../components/route-fallbacks";
import { createShellRoutes } from "./routes/shell-routes";
import { syncFocusFromRouter } from "../routing";

export interface RouterContext {
  queryClient: QueryClient;
  firstRunRedirect: FirstRunGuard;
}

export const rootRoute = createRootRouteWithContext<RouterContext>()({
  component: RootLayout,
  errorComponent: RootRouteError,
  notFoundComponent: RouteNotFound,
  // The first navigation waits for the guard's answer from the native side;
  // the frame's outline is drawn at once meanwhile and replaced as soon as the
  // answer is in. Later navigations keep the page shown while they settle.
  pendingComponent: StartingFrame,
  pendingMs: 0,
  pendingMinMs: 0,
  beforeLoad: async ({ location, context }) => {
    const target = await context.firstRunRedirect(location.pathname);
    if (target) throw redirect({ to: target });
  },
});

export const routeTree = rootRoute.addChildren([
  ...createShellRoutes(rootRoute),
  ...createSetupRoutes(rootRoute, async () => (await import("./routes/settings-sections")).settingsSections),
  ...createProjectRoutes(rootRoute),
  ...createKnowledgeRoutes(rootRoute),
  ...createMeetingRoutes(rootRoute),
  ...createPlanningRoutes(rootRoute),
  ...createActionsRoutes(rootRoute),
  ...createAssistantRoutes(rootRoute),
  ...createInsightsRoutes(rootRoute),
  ...createAccountRoutes(rootRoute, async () => (await import("../sync/sync-section")).SyncSection),
  ...createSyncRoutes(rootRoute),
  ...createInsightsHubRoutes(rootRoute, (input) => knowledgeService.createNote(input)),
]);

export function createAppRouter(queryClient: QueryClient, history?: RouterHistory) {
  const router = createRouter({
    routeTree,
    context: { queryClient, firstRunRedirect: createFirstRunGuard() },
    history,
    defaultPreload: false,
    defaultErrorComponent: RouteError,
  });
  syncFocusFromRouter(router);
  return router;
}

export type AppRouter = ReturnType<typeof createAppRouter>;
