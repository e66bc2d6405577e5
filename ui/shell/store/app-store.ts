// The front end's one app-wide store of user-interface state: active project,
// section and view, the editor tabs, panels, theme, scroll positions and a few
// hand-over slots between pages. It holds no workspace content and is never
// saved, so every start begins from the defaults below.
//
// Every setter leaves the state object itself in place when the new value
// equals the current one (unless noted), so readers that select a field are
// not woken. This file is long because it is one table of fields and setters.
import { create } from "zustand";
import type {
  ActiveView, ContextPanelBehavior, DismissibleNotification, EditorTab, HomeTabState, ProjectSection,
  SectionWizardLaunch, ThemeMode, TrendsKeywordBank, TrendsSnapshot, WorkspaceContext,
} from "./app-store-types";
import { homeTabId, reorderTabs, upsertTab, withoutKey } from "./editor-tab-list";

export interface AppState {
  sidebarOpen: boolean;
  activeProjectId: string | null;
  insightsHubProjectId: string | null;
  activeView: ActiveView;
  activeProjectSection: ProjectSection;
  selectedPlanningFrameworkIds: Record<string, string>;
  planningFrameworkPickerProjectId: string | null;
  sectionWizardLaunch: SectionWizardLaunch | null;
  themeMode: ThemeMode;
  homeTabState: HomeTabState;
  editorTabs: EditorTab[];
  activeEditorTabId: string | null;
  workspaceScrollTopByTabId: Record<string, number>;
  assistantTabScrollTopById: Record<string, number>;
  latestTrendsSnapshotByProjectId: Record<string, TrendsSnapshot>;
  latestTrendsKeywordBankByProjectId: Record<string, TrendsKeywordBank>;
  miniChatPanelOpen: boolean;
  notificationsPanelOpen: boolean;
  contextPanelBehavior: ContextPanelBehavior;
  miniChatPromptRequestId: number;
  miniChatPromptDraft: string | null;
  contextPanelNotificationsAttentionCount: number;
  contextPanelNotificationsProjectFilterId: string | null;
  contextPanelDismissedNotificationSignatures: Record<string, string>;
  workspaceContext: WorkspaceContext;
}

export interface AppActions {
  setSidebarOpen(open: boolean): void;
  toggleSidebar(): void;
  setActiveProjectId(id: string | null): void;
  setInsightsHubProjectId(id: string | null): void;
  setActiveView(view: ActiveView): void;
  setActiveProjectSection(section: ProjectSection): void;
  setSelectedPlanningFrameworkId(projectId: string, frameworkId: string | null): void;
  openPlanningFrameworkPicker(projectId: string): void;
  closePlanningFrameworkPicker(): void;
  openSectionWizard(projectId: string, section: string): void;
  clearSectionWizard(): void;
  setThemeMode(mode: ThemeMode): void;
  toggleThemeMode(): void;
  setHomeTabState(patch: Partial<HomeTabState>): void;
  resetHomeTabState(): void;
  upsertEditorTab(tab: EditorTab): void;
  removeEditorTab(id: string): void;
  reorderEditorTabs(activeId: string, overId: string): void;
  setActiveEditorTabId(id: string | null): void;
  refreshEditorTabsForProject(projectId: string, name: string): void;
  setWorkspaceScrollTop(tabId: string, top: number): void;
  setAssistantTabScrollTop(id: string, top: number): void;
  setLatestTrendsSnapshot(projectId: string, snapshot: TrendsSnapshot): void;
  setLatestTrendsKeywordBank(projectId: string, bank: TrendsKeywordBank): void;
  setMiniChatPanelOpen(open: boolean): void;
  setNotificationsPanelOpen(open: boolean): void;
  setContextPanelBehavior(behavior: ContextPanelBehavior): void;
  toggleMiniChatPanel(): void;
  toggleNotificationsPanel(): void;
  requestMiniChatPrompt(text: string): void;
  setContextPanelNotificationsAttentionCount(count: number): void;
  setContextPanelNotificationsProjectFilterId(id: string | null): void;
  dismissContextPanelNotification(card: DismissibleNotification): void;
  clearAllContextPanelNotifications(cards: DismissibleNotification[]): void;
  setWorkspaceContext(context: WorkspaceContext): void;
}

export type AppStore = AppState & AppActions;

export const defaultHomeTabState = (): HomeTabState => ({
  highlightCarouselIndex: 0,
  highlightCarouselManuallyPaused: false,
  dismissedNeedsAttentionProjectIds: [],
});

export const appStateDefaults = (): AppState => ({
  sidebarOpen: true,
  activeProjectId: null,
  insightsHubProjectId: null,
  activeView: "home",
  activeProjectSection: "overview",
  selectedPlanningFrameworkIds: {},
  planningFrameworkPickerProjectId: null,
  sectionWizardLaunch: null,
  themeMode: "system",
  homeTabState: defaultHomeTabState(),
  editorTabs: [],
  activeEditorTabId: null,
  workspaceScrollTopByTabId: {},
  assistantTabScrollTopById: {},
  latestTrendsSnapshotByProjectId: {},
  latestTrendsKeywordBankByProjectId: {},
  miniChatPanelOpen: true,
  notificationsPanelOpen: false,
  contextPanelBehavior: "modal",
  miniChatPromptRequestId: 0,
  miniChatPromptDraft: null,
  contextPanelNotificationsAttentionCount: 0,
  contextPanelNotificationsProjectFilterId: null,
  contextPanelDismissedNotificationSignatures: {},
  workspaceContext: { kind: "none" },
});

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((value, index) => value === b[index]);

const sameHomeTabState = (a: HomeTabState, b: HomeTabState) =>
  a.highlightCarouselIndex === b.highlightCarouselIndex &&
  a.highlightCarouselManuallyPaused === b.highlightCarouselManuallyPaused &&
  sameList(a.dismissedNeedsAttentionProjectIds, b.dismissedNeedsAttentionProjectIds);

export const useAppStore = create<AppStore>()((set) => {
  // Sets one field unless it already holds the value.
  const field = <K extends keyof AppState>(key: K) => (value: AppState[K]) =>
    set((state) => (Object.is(state[key], value) ? state : ({ [key]: value } as Pick<AppState, K>)));
  const mapEntry = <K extends keyof AppState>(key: K, id: string, value: unknown) =>
    set((state) => {
      const map = state[key] as Record<string, unknown>;
      return Object.is(map[id], value) && id in map ? state : ({ [key]: { ...map, [id]: value } } as Partial<AppState>);
    });

  return {
    ...appStateDefaults(),
    setSidebarOpen: field("sidebarOpen"),
    toggleSidebar: () => set((state) => ({ sidebarOpen: !state.sidebarOpen })),
    setActiveProjectId: field("activeProjectId"),
    setInsightsHubProjectId: field("insightsHubProjectId"),
    setActiveView: field("activeView"),
    setActiveProjectSection: field("activeProjectSection"),
    setSelectedPlanningFrameworkId: (projectId, frameworkId) =>
      set((state) => {
        const current = state.selectedPlanningFrameworkIds[projectId] ?? null;
        const next = frameworkId || null;
        if (current === next) return state;
        return {
          selectedPlanningFrameworkIds: next
            ? { ...state.selectedPlanningFrameworkIds, [projectId]: next }
            : withoutKey(state.selectedPlanningFrameworkIds, projectId),
        };
      }),
    openPlanningFrameworkPicker: field("planningFrameworkPickerProjectId"),
    closePlanningFrameworkPicker: () => field("planningFrameworkPickerProjectId")(null),
    // Always a new launch, so a repeated request for the same section is seen.
    openSectionWizard: (projectId, section) =>
      set((state) => ({ sectionWizardLaunch: { id: (state.sectionWizardLaunch?.id ?? 0) + 1, projectId, section } })),
    clearSectionWizard: () => field("sectionWizardLaunch")(null),
    setThemeMode: field("themeMode"),
    toggleThemeMode: () => set((state) => ({ themeMode: state.themeMode === "dark" ? "light" : "dark" })),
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
        const stale = (tab: EditorTab) => tab.projectId === projectId && tab.section === "overview" && tab.title !== name;
        if (!state.editorTabs.some(stale)) return state;
        return { editorTabs: state.editorTabs.map((tab) => (stale(tab) ? { ...tab, title: name } : tab)) };
      }),
    setWorkspaceScrollTop: (tabId, top) => mapEntry("workspaceScrollTopByTabId", tabId, top),
    setAssistantTabScrollTop: (id, top) => mapEntry("assistantTabScrollTopById", id, top),
    setLatestTrendsSnapshot: (projectId, snapshot) =>
      set((state) => {
        const stored = state.latestTrendsSnapshotByProjectId[projectId];
        const same =
          stored !== undefined &&
          (["keyword", "geo", "requestedAt", "timeframeAmount", "timeframeUnit"] as const).every(
            (key) => stored[key] === snapshot[key],
          );
        return same ? state : { latestTrendsSnapshotByProjectId: { ...state.latestTrendsSnapshotByProjectId, [projectId]: snapshot } };
      }),
    setLatestTrendsKeywordBank: (projectId, bank) =>
      set((state) => ({
        latestTrendsKeywordBankByProjectId: { ...state.latestTrendsKeywordBankByProjectId, [projectId]: bank },
      })),
    setMiniChatPanelOpen: field("miniChatPanelOpen"),
    setNotificationsPanelOpen: field("notificationsPanelOpen"),
    setContextPanelBehavior: field("contextPanelBehavior"),
    toggleMiniChatPanel: () => set((state) => ({ miniChatPanelOpen: !state.miniChatPanelOpen })),
    toggleNotificationsPanel: () => set((state) => ({ notificationsPanelOpen: !state.notificationsPanelOpen })),
    requestMiniChatPrompt: (text) =>
      set((state) => ({
        miniChatPanelOpen: true,
        miniChatPromptRequestId: state.miniChatPromptRequestId + 1,
        miniChatPromptDraft: text,
      })),
    setContextPanelNotificationsAttentionCount: field("contextPanelNotificationsAttentionCount"),
    setContextPanelNotificationsProjectFilterId: field("contextPanelNotificationsProjectFilterId"),
    dismissContextPanelNotification: (card) => mapEntry("contextPanelDismissedNotificationSignatures", card.id, card.signature),
    clearAllContextPanelNotifications: (cards) =>
      set((state) => {
        if (cards.length === 0) return state;
        const signatures = { ...state.contextPanelDismissedNotificationSignatures };
        for (const card of cards) signatures[card.id] = card.signature;
        return { contextPanelDismissedNotificationSignatures: signatures };
      }),
    setWorkspaceContext: (context) => set({ workspaceContext: context }),
  };
});

// Puts every field back to its default; the actions stay. For tests and for a
// page reload's equivalent inside one process.
export function resetAppStore(): void {
  useAppStore.setState(appStateDefaults());
}
