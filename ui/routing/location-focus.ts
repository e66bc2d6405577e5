// The project, section and view an address shows. The address is their only
// source: the shell writes them into the app store from here on every
// navigation (`syncFocusFromRouter`), and no page or button sets them itself.
import type { AnyRouter, ParsedLocation } from "@tanstack/react-router";
import { useRouterState } from "@tanstack/react-router";
import { useAppStore, type ActiveView, type ProjectSection } from "../stores";
import { projectIdFromSearch } from "./route-params";
import { pathPieces } from "./editor-tab-location";

export interface LocationFocus {
  projectId: string | null;
  // Absent where the address leaves the last section or view as it was.
  section?: ProjectSection;
  view?: ActiveView;
}

const sectionOfSegment: Record<string, ProjectSection> = {
  planning: "planning",
  knowledge: "knowledge",
  actions: "actions",
  insights: "insights",
  // An article is read from the insights section's news feed.
  news: "insights",
};

const pagesOutsideProjects: Record<string, ActiveView | undefined> = {
  home: "home",
  search: "search",
  history: "history",
  assistant: "assistant",
  account: "home",
  "tavorin-tour": "home",
};

export function focusOfLocation(location: { pathname: string; searchStr: string }): LocationFocus {
  const [first, projectId, segment] = pathPieces(location.pathname);
  if (first === "projects" && projectId) {
    return { projectId, section: (segment && sectionOfSegment[segment]) || "overview", view: "projects" };
  }
  if (first === "insights")
    return { projectId: projectIdFromSearch(location.searchStr) ?? null, section: "insights", view: "insights" };
  const view = first ? pagesOutsideProjects[first] : undefined;
  return view ? { projectId: null, view } : { projectId: null };
}

export function useLocationFocus(): LocationFocus {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const searchStr = useRouterState({ select: (state) => state.location.searchStr });
  return focusOfLocation({ pathname, searchStr });
}

function applyFocus(focus: LocationFocus): void {
  const store = useAppStore.getState();
  if (store.activeProjectId !== focus.projectId) store.setActiveProjectId(focus.projectId);
  if (focus.section && store.activeProjectSection !== focus.section) store.setActiveProjectSection(focus.section);
  if (focus.view && store.activeView !== focus.view) store.setActiveView(focus.view);
}

// The store's one writer of the active project, section and view. It runs as
// each navigation starts, before the new page renders, so no page is drawn
// once with the previous project.
export function syncFocusFromRouter(router: AnyRouter): () => void {
  const apply = (location: ParsedLocation) => applyFocus(focusOfLocation(location));
  apply(router.latestLocation);
  return router.subscribe("onBeforeLoad", ({ toLocation }) => apply(toLocation));
}
