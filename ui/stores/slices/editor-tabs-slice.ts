// The editor tabs: the open tabs and the active one, the home tab's carousel
// state, and the scroll positions remembered per tab.
import type { EditorTab, HomeTabState } from "../app-store-types";
import { homeTabId, reorderTabs, upsertTab, withoutKey } from "../editor-tab-list";
import { entrySetter, fieldSetter, type SliceSet } from "./slice-setters";

export interface EditorTabsState {
  homeTabState: HomeTabState;
  editorTabs: EditorTab[];
  activeEditorTabId: string | null;
  workspaceScrollTopByTabId: Record<string, number>;
  assistantTabScrollTopById: Record<string, number>;
}

export interface EditorTabsActions {
  setHomeTabState(patch: Partial<HomeTabState>): void;
  resetHomeTabState(): void;
  upsertEditorTab(tab: EditorTab): void;
  removeEditorTab(id: string): void;
  reorderEditorTabs(activeId: string, overId: string): void;
  setActiveEditorTabId(id: string | null): void;
  refreshEditorTabsForProject(projectId: string, name: string): void;
  setWorkspaceScrollTop(tabId: string, top: number): void;
  setAssistantTabScrollTop(id: string, top: number): void;
}

export const defaultHomeTabState = (): HomeTabState => ({
  highlightCarouselIndex: 0,
  highlightCarouselManuallyPaused: false,
  dismissedNeedsAttentionProjectIds: [],
});

export const editorTabsDefaults = (): EditorTabsState => ({
  homeTabState: defaultHomeTabState(),
  editorTabs: [],
  activeEditorTabId: null,
  workspaceScrollTopByTabId: {},
  assistantTabScrollTopById: {},
});

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((value, index) => value === b[index]);

const sameHomeTabState = (a: HomeTabState, b: HomeTabState) =>
  a.highlightCarouselIndex === b.highlightCarouselIndex &&
  a.highlightCarouselManuallyPaused === b.highlightCarouselManuallyPaused &&
  sameList(a.dismissedNeedsAttentionProjectIds, b.dismissedNeedsAttentionProjectIds);

export function createEditorTabsSlice(set: SliceSet<EditorTabsState>): EditorTabsActions {
  const field = fieldSetter(set);
  const entry = entrySetter(set);
  return {
    setHomeTabState: (patch) =>
      set((state) => {
        const next = { ...state.homeTabState, ...patch };
        return sameHomeTabState(next, state.homeTabState) ? state : { homeTabState: next };
      }),
    resetHomeTabState: () =>
      set((state) =>
        sameHomeTabState(state.homeTabState, defaultHomeTabState()) ? state : { homeTabState: defaultHomeTabState() },
      ),
    upsertEditorTab: (tab) =>
      set((state) => {
        const next = upsertTab({ tabs: state.editorTabs, activeId: state.activeEditorTabId }, tab);
        return next ? { editorTabs: next.tabs, activeEditorTabId: next.activeId } : state;
      }),
    removeEditorTab: (id) =>
      set((state) => ({
        editorTabs: state.editorTabs.filter((tab) => tab.id !== id),
        activeEditorTabId: state.activeEditorTabId === id ? null : state.activeEditorTabId,
        workspaceScrollTopByTabId: withoutKey(state.workspaceScrollTopByTabId, id),
        assistantTabScrollTopById: withoutKey(state.assistantTabScrollTopById, id),
        homeTabState: id === homeTabId ? defaultHomeTabState() : state.homeTabState,
      })),
    reorderEditorTabs: (activeId, overId) =>
      set((state) => {
        const tabs = reorderTabs(state.editorTabs, activeId, overId);
        return tabs ? { editorTabs: tabs } : state;
      }),
    setActiveEditorTabId: field("activeEditorTabId"),
    refreshEditorTabsForProject: (projectId, name) =>
      set((state) => {
        const stale = (tab: EditorTab) =>
          tab.projectId === projectId && tab.section === "overview" && tab.title !== name;
        if (!state.editorTabs.some(stale)) return state;
        return { editorTabs: state.editorTabs.map((tab) => (stale(tab) ? { ...tab, title: name } : tab)) };
      }),
    setWorkspaceScrollTop: (tabId, top) => entry("workspaceScrollTopByTabId", tabId, top),
    setAssistantTabScrollTop: (id, top) => entry("assistantTabScrollTopById", id, top),
  };
}
