// The shell's own addresses: the start redirect, the setup path, the
// workspace-wide pages, and the addresses kept only to
// redirect home. History and search load when first opened, since the first
// frame needs neither; the router waits for them before it shows the page.
import { createRoute, lazyRouteComponent, redirect, type AnyRoute } from "@tanstack/react-router";
import { HomeRoute } from "./home-route";

const pages = () => import("./shell-page-routes");

const toHome = () => {
  throw redirect({ to: "/home" });
};

export function createShellRoutes(parent: AnyRoute) {
  return [
    createRoute({ getParentRoute: () => parent, path: "/", beforeLoad: toHome }),
    // The root layout draws the wizard itself on this path, in place of the frame.
    createRoute({ getParentRoute: () => parent, path: "/setup", component: () => null }),
    createRoute({ getParentRoute: () => parent, path: "/home", component: HomeRoute }),
    createRoute({
      getParentRoute: () => parent,
      path: "/history",
      component: lazyRouteComponent(pages, "HistoryRoute"),
    }),
    createRoute({ getParentRoute: () => parent, path: "/search", component: lazyRouteComponent(pages, "SearchRoute") }),
    // The tour is an overlay over the pages, never a page of its own.
    createRoute({ getParentRoute: () => parent, path: "/tavorin-tour", beforeLoad: toHome }),
    createRoute({ getParentRoute: () => parent, path: "/projects", beforeLoad: toHome }),
    createRoute({ getParentRoute: () => parent, path: "/notes", beforeLoad: toHome }),
    createRoute({ getParentRoute: () => parent, path: "/tasks", beforeLoad: toHome }),
  ];
}
