// The addresses of the main frame as every part names them: the route values
// and their labels, the editor tab a location opens, and the navigation
// actions that open a project, a section or a knowledge item in its tab.
export * from "./route-params";
export { buildEditorTabForLocation, noteFileTitle } from "./editor-tab-location";
export { activateEditorTab, closeEditorTab, type ShellNavigate } from "./editor-tab-actions";
export { readSidebarRecents, writeSidebarRecents, type SidebarRecentPage } from "./recents";
export { useShellNavigate } from "./use-shell-navigate";
export { focusOfLocation, syncFocusFromRouter, useLocationFocus, type LocationFocus } from "./location-focus";
export {
  openInsightPanel,
  openKnowledgeItem,
  openNewsArticle,
  openProjectOverview,
  openProjectSection,
} from "./project-navigation";
export { ProjectMissing, projectRouteGuard, useRouteProject } from "./project-route";
