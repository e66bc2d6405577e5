// The front end's one app-wide store of user-interface state: active project,
// section and view, the editor tabs, panels, theme, scroll positions and a few
// hand-over slots between pages. It holds no workspace content and is never
// saved, so every start begins from the defaults.
//
// Its fields and setters live in one slice file per owner under `slices/`;
// this file only joins them. Every setter leaves the state object itself in
// place when the new value equals the current one (unless its slice notes
// otherwise), so readers that select a field are not woken.
import { create } from "zustand";
import {
  createEditorTabsSlice,
  editorTabsDefaults,
  type EditorTabsActions,
  type EditorTabsState,
} from "./slices/editor-tabs-slice";
import {
  createInsightsSlice,
  insightsDefaults,
  type InsightsActions,
  type InsightsState,
} from "./slices/insights-slice";
import {
  createNavigationSlice,
  navigationDefaults,
  type NavigationActions,
  type NavigationState,
} from "./slices/navigation-slice";
import {
  createPlanningSlice,
  planningDefaults,
  type PlanningActions,
  type PlanningState,
} from "./slices/planning-slice";
import {
  createSidePanelsSlice,
  sidePanelsDefaults,
  type SidePanelsActions,
  type SidePanelsState,
} from "./slices/side-panels-slice";

export { defaultHomeTabState } from "./slices/editor-tabs-slice";

export type AppState = NavigationState & PlanningState & EditorTabsState & InsightsState & SidePanelsState;
export type AppActions = NavigationActions & PlanningActions & EditorTabsActions & InsightsActions & SidePanelsActions;
export type AppStore = AppState & AppActions;

export const appStateDefaults = (): AppState => ({
  ...navigationDefaults(),
  ...planningDefaults(),
  ...editorTabsDefaults(),
  ...insightsDefaults(),
  ...sidePanelsDefaults(),
});

export const useAppStore = create<AppStore>()((set) => ({
  ...appStateDefaults(),
  ...createNavigationSlice(set),
  ...createPlanningSlice(set),
  ...createEditorTabsSlice(set),
  ...createInsightsSlice(set),
  ...createSidePanelsSlice(set),
}));

// Puts every field back to its default; the actions stay. For tests and for a
// page reload's equivalent inside one process.
export function resetAppStore(): void {
  useAppStore.setState(appStateDefaults());
}
