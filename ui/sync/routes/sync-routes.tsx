// "/sync" opens the account page's Sync section, where the sync panel lives.
import { createRoute, redirect, type AnyRoute } from "@tanstack/react-router";

export function createSyncRoutes(parent: AnyRoute) {
  return [
    createRoute({
      getParentRoute: () => parent,
      path: "/sync",
      beforeLoad: () => {
        throw redirect({ to: "/account", search: { section: "sync" }, replace: true });
      },
    }),
  ];
}
