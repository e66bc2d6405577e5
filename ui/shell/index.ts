// What the pages of other parts use of the shell: the app store and its
// records, the window preferences and events, the address helpers, the route
// fallbacks and the bare title bar of pages outside the main frame.
export { appStateDefaults, useAppStore, type AppActions, type AppState, type AppStore } from "./store/app-store";
export type * from "./store/app-store-types";
export { useKnowledgeSelectionStore, type KnowledgeItemType, type SelectedKnowledgeItem } from "./store/knowledge-selection-store";
export {
  readPreference, shellWindowEvents, uiPreferenceKeys, writePreference, type UiPreferenceKey,
} from "./store/ui-preferences";
export * from "./routes/route-params";
export { RouteLoadingFallback, RouteNotFound } from "./routes/route-fallbacks";
export { buildEditorTabForLocation, noteFileTitle } from "./tabs/editor-tab-location";
export { activateEditorTab, closeEditorTab, type ShellNavigate } from "./tabs/editor-tab-actions";
export { StandaloneTitleBar, WindowControls } from "./layout/window-controls";
export { hasCustomWindowControls, isMacPlatform, startWindowDrag } from "./layout/window-drag";
export { resolveThemeMode, useResolvedTheme } from "./layout/theme";
export { exitApp, openExternalUrl, relaunchApp } from "./api/process-commands";
export { errorMessageOf, showToast, type ToastTone } from "./toasts/show-toast";
export { celebrationEvent, dispatchCelebrations, type Celebration } from "./toasts/celebration";
export { NavigationPaneSettingsSection, type NavigationPaneSettingsSectionProps } from "./navigation/navigation-pane-settings-section";
export {
  applyStoredOrder, readKnowledgeItemOrder, readPlanningFrameworkOrder, writeKnowledgeItemOrder, writePlanningFrameworkOrder,
} from "./navigation/item-order";
export { readSidebarRecents, writeSidebarRecents, type SidebarRecentPage } from "./sidebar/recents";
export { ExperienceModePicker, StreakDayPicker } from "./experience/experience-pickers";
export { experienceModeOptions, toggleStreakDay, type ExperienceModeOption } from "./experience/experience-modes";
export * from "./appearance/project-appearance";
export { ProjectIcon, type ProjectIconProps, type ProjectIconSize } from "./appearance/project-icon";
export { ProjectColorPicker, ProjectEffectPicker, ProjectIconPicker } from "./appearance/appearance-pickers";
export * from "./waypoints/waypoint-operations";
export { isWaypointPinActive, waypointPinLabel } from "./waypoints/waypoint-pins";
export { appVersion, productName } from "./app-identity";
export { progressionService, type ProgressionService, type RecordActionResult } from "./momentum/services/progression-service";
export { userLevelTable, projectLevelTable, levelStateForXp } from "./momentum/rules/levels";
export { buildProgressionCard, subRankProgress, type ProgressionCard } from "./momentum/rules/progression-card";
export { useUserProgressionProfile, useProjectMomentumView, useReportInbox, refreshProgressionQueries } from "./momentum/hooks/progression-queries";
export { WorkspaceXpPanel } from "./momentum/components/workspace-xp-panel";
export { MomentumStrip } from "./momentum/components/momentum-strip";
export { ReportInboxCard } from "./momentum/components/report-inbox-card";
export { UserProgressionCard } from "./momentum/components/user-progression-card";
export { RewardVaultCard } from "./momentum/components/reward-vault-card";
export type { ProgressionProfile, ProgressionEvent } from "./momentum/types";
export { recordHistoryEvent } from "./history/history-store";
export { ProjectMomentumHeader } from "./momentum/components/project-momentum-header";
export { MissionsPanel } from "./momentum/components/missions-panel";
export { useMediaQuery } from "./layout/media-query";
export { useShellNavigate } from "./routes/use-shell-navigate";
export {
  openKnowledgeItem, openProjectOverview, openProjectSection,
} from "./sidebar/project-navigation";
export { useHistoryStore } from "./history/history-store";
export type { HistoryEvent } from "./history/history-types";
export { formatActivityTimestamp, formatHistoryEntryLabel, historyEntryIcon, historyIconComponents } from "./history/history-format";
