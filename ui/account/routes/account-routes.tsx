// The account page at "/account", with the section to open as the optional
// text search value `section`; the address belongs to no project. The Sync
// section's panel belongs to another part; whoever assembles the routes hands
// in its loader, and the page loads it when the section first opens.
import { Suspense, lazy, type ComponentType } from "react";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../components";
import type { AccountSyncSectionProps } from "../account-workspace";

const Workspace = lazy(async () => ({ default: (await import("../account-workspace")).AccountWorkspace }));

export interface AccountSearch {
  section?: string;
}

export function normalizeAccountSearch(search: Record<string, unknown>): AccountSearch {
  return typeof search.section === "string" ? { section: search.section } : {};
}

export type LoadSyncSection = () => Promise<ComponentType<AccountSyncSectionProps>>;

function AccountRoute({
  section,
  syncSection,
}: AccountSearch & { syncSection?: ComponentType<AccountSyncSectionProps> }) {
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading account..." />}>
      <Workspace initialSection={section} syncSection={syncSection} />
    </Suspense>
  );
}

export function createAccountRoutes(parent: AnyRoute, loadSyncSection?: LoadSyncSection) {
  const syncSection = loadSyncSection && lazy(async () => ({ default: await loadSyncSection() }));
  const account = createRoute({
    getParentRoute: () => parent,
    path: "/account",
    validateSearch: normalizeAccountSearch,
    component: () => <AccountRoute section={account.useSearch().section} syncSection={syncSection} />,
  });
  return [account];
}
