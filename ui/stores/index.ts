// The window's own state that every part reads: the app store and its
// records, the knowledge selection, the window preferences and their events,
// the stored orders of the navigation lists, the history of visited pages and
// the account page's preferences with its sync busy flag.
export { appStateDefaults, useAppStore, type AppActions, type AppState, type AppStore } from "./app-store";
export type * from "./app-store-types";
export {
  useKnowledgeSelectionStore,
  type KnowledgeItemType,
  type SelectedKnowledgeItem,
} from "./knowledge-selection-store";
export {
  readPreference,
  shellWindowEvents,
  uiPreferenceKeys,
  writePreference,
  type UiPreferenceKey,
} from "./ui-preferences";
export {
  applyStoredOrder,
  readKnowledgeItemOrder,
  readPlanningFrameworkOrder,
  removeKnowledgeItemOrder,
  removePlanningFrameworkOrder,
  useKnowledgeItemOrder,
  usePlanningFrameworkOrder,
  writeKnowledgeItemOrder,
  writePlanningFrameworkOrder,
} from "./item-order";
export { recordHistoryEvent, useHistoryStore } from "./history-store";
export type { HistoryEvent } from "./history-types";
export {
  initialAccountNotifications,
  useAccountDashboardStore,
  type AccountNotificationId,
  type AccountNotificationSwitch,
} from "./account-dashboard-store";
