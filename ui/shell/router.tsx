// The route tree: every address the front end can show is a child of one root
// route, whose page is the root layout and whose guard keeps a new
// installation in the setup wizard. Pages of later parts join this tree
// together with those pages; any other address shows "Page not found".
import type { QueryClient } from "@tanstack/react-query";
import {
  createRootRouteWithContext, createRoute, createRouter, redirect, type RouterHistory,
} from "@tanstack/react-router";
import { AboutWorkspace, SettingsRoute, settingsSearchSchema } from "../setup";
import { KnowledgeDocumentRoute, KnowledgeNoteRoute, KnowledgeSectionRoute } from "./routes/knowledge-routes";
import { RootLayout } from "./layout/root-layout";
import { firstRunRedirect } from "./routes/first-run-guard";
import { HomeRoute } from "./routes/home-route";
import { ProjectOverviewRoute } from "./routes/project-overview-route";
import { RootRouteError, RouteNotFound } from "./routes/route-fallbacks";
import { HistoryRoute, SearchRoute } from "./routes/shell-page-routes";

export interface RouterContext {
  queryClient: QueryClient;
}

export const rootRoute = createRootRouteWithContext<RouterContext>()({
  component: RootLayout,
  errorComponent: RootRouteError,
  notFoundComponent: RouteNotFound,
  beforeLoad: async ({ location }) => {
    const target = await firstRunRedirect(location.pathname);
    if (target) throw redirect({ to: target });
  },
});

const toHome = () => {
  throw redirect({ to: "/home" });
};

const indexRoute = createRoute({ getParentRoute: () => rootRoute, path: "/", beforeLoad: toHome });
// The root layout draws the wizard itself on this path, in place of the frame.
const setupRoute = createRoute({ getParentRoute: () => rootRoute, path: "/setup", component: () => null });
const homeRoute = createRoute({ getParentRoute: () => rootRoute, path: "/home", component: HomeRoute });
const historyRoute = createRoute({ getParentRoute: () => rootRoute, path: "/history", component: HistoryRoute });
const searchRoute = createRoute({ getParentRoute: () => rootRoute, path: "/search", component: SearchRoute });
// The tour is an overlay over the pages, never a page of its own.
const tourRoute = createRoute({ getParentRoute: () => rootRoute, path: "/tavorin-tour", beforeLoad: toHome });
const projectsRoute = createRoute({ getParentRoute: () => rootRoute, path: "/projects", beforeLoad: toHome });
const projectOverviewRoute = createRoute({
  getParentRoute: () => rootRoute, path: "/projects/$projectId", component: ProjectOverviewRoute,
});
const notesRoute = createRoute({ getParentRoute: () => rootRoute, path: "/notes", beforeLoad: toHome });
const tasksRoute = createRoute({ getParentRoute: () => rootRoute, path: "/tasks", beforeLoad: toHome });
const settingsRoute = createRoute({
  getParentRoute: () => rootRoute, path: "/settings", validateSearch: settingsSearchSchema, component: SettingsRoute,
});
const aboutRoute = createRoute({ getParentRoute: () => rootRoute, path: "/about", component: AboutWorkspace });
const knowledgeRoute = createRoute({
  getParentRoute: () => rootRoute, path: "/projects/$projectId/knowledge",
  component: () => <KnowledgeSectionRoute projectId={knowledgeRoute.useParams().projectId} />,
});
const knowledgeNoteRoute = createRoute({
  getParentRoute: () => rootRoute, path: "/projects/$projectId/knowledge/note/$noteId",
  component: () => {
    const { projectId, noteId } = knowledgeNoteRoute.useParams();
    return <KnowledgeNoteRoute key={noteId} projectId={projectId} noteId={noteId} />;
  },
});
const knowledgeDocumentRoute = createRoute({
  getParentRoute: () => rootRoute, path: "/projects/$projectId/knowledge/document/$documentId",
  component: () => {
    const { projectId, documentId } = knowledgeDocumentRoute.useParams();
    return <KnowledgeDocumentRoute key={documentId} projectId={projectId} documentId={documentId} />;
  },
});

export const routeTree = rootRoute.addChildren([
  indexRoute, setupRoute, homeRoute, historyRoute, searchRoute, tourRoute, projectsRoute, projectOverviewRoute, notesRoute,
  tasksRoute, settingsRoute, aboutRoute, knowledgeRoute, knowledgeNoteRoute, knowledgeDocumentRoute,
]);

export function createAppRouter(queryClient: QueryClient, history?: RouterHistory) {
  return createRouter({ routeTree, context: { queryClient }, history, defaultPreload: false });
}

export type AppRouter = ReturnType<typeof createAppRouter>;
