// The shell's navigation state: the sidebar, the active project, section and
// view, the insights hub's project, the theme and the workspace context that
// pages hand to the assistant.
import type { ActiveView, ProjectSection, ThemeMode, WorkspaceContext } from "../app-store-types";
import { fieldSetter, type SliceSet } from "./slice-setters";

export interface NavigationState {
  sidebarOpen: boolean;
  activeProjectId: string | null;
  insightsHubProjectId: string | null;
  activeView: ActiveView;
  activeProjectSection: ProjectSection;
  themeMode: ThemeMode;
  workspaceContext: WorkspaceContext;
}

export interface NavigationActions {
  setSidebarOpen(open: boolean): void;
  toggleSidebar(): void;
  setActiveProjectId(id: string | null): void;
  setInsightsHubProjectId(id: string | null): void;
  setActiveView(view: ActiveView): void;
  setActiveProjectSection(section: ProjectSection): void;
  setThemeMode(mode: ThemeMode): void;
  toggleThemeMode(): void;
  setWorkspaceContext(context: WorkspaceContext): void;
}

export const navigationDefaults = (): NavigationState => ({
  sidebarOpen: true,
  activeProjectId: null,
  insightsHubProjectId: null,
  activeView: "home",
  activeProjectSection: "overview",
  themeMode: "system",
  workspaceContext: { kind: "none" },
});

export function createNavigationSlice(set: SliceSet<NavigationState>): NavigationActions {
  const field = fieldSetter(set);
  return {
    setSidebarOpen: field("sidebarOpen"),
    toggleSidebar: () => set((state) => ({ sidebarOpen: !state.sidebarOpen })),
    setActiveProjectId: field("activeProjectId"),
    setInsightsHubProjectId: field("insightsHubProjectId"),
    setActiveView: field("activeView"),
    setActiveProjectSection: field("activeProjectSection"),
    setThemeMode: field("themeMode"),
    toggleThemeMode: () => set((state) => ({ themeMode: state.themeMode === "dark" ? "light" : "dark" })),
    // Always a new value: a context is rebuilt by its page whenever it changes.
    setWorkspaceContext: (context) => set(() => ({ workspaceContext: context })),
  };
}
