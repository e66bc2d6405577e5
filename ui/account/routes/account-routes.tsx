// The account page at "/account", with the section to open as the optional
// text search value `section`. Entering it leaves any project.
import { Suspense, lazy, useEffect } from "react";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../components";
import { useAppStore } from "../../stores";

const Workspace = lazy(async () => ({ default: (await import("../account-workspace")).AccountWorkspace }));

export interface AccountSearch {
  section?: string;
}

export function normalizeAccountSearch(search: Record<string, unknown>): AccountSearch {
  return typeof search.section === "string" ? { section: search.section } : {};
}

function AccountRoute({ section }: AccountSearch) {
  const setActiveProjectId = useAppStore((state) => state.setActiveProjectId);
  const setActiveView = useAppStore((state) => state.setActiveView);
  useEffect(() => {
    setActiveProjectId(null);
    setActiveView("home");
  }, [setActiveProjectId, setActiveView]);
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading account..." />}>
      <Workspace initialSection={section} />
    </Suspense>
  );
}

export function createAccountRoutes(parent: AnyRoute) {
  const account = createRoute({
    getParentRoute: () => parent, path: "/account", validateSearch: normalizeAccountSearch,
    component: () => <AccountRoute section={account.useSearch().section} />,
  });
  return [account];
}
