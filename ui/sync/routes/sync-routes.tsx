// The Sync page at "/sync", loaded when first opened.
import { createRoute, lazyRouteComponent, type AnyRoute } from "@tanstack/react-router";

export function createSyncRoutes(parent: AnyRoute) {
  return [createRoute({ getParentRoute: () => parent, path: "/sync", component: lazyRouteComponent(() => import("./sync-page"), "SyncPage") })];
}
