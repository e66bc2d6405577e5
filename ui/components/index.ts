// Shared primitives used by the shell and by the pages of every subsystem:
// controls, dialogs, the window frame's title bar, the theme, toasts, the
// project appearance pickers and the labels of history entries. The HTML
// sanitiser is imported from its own file: it brings DOMPurify, which only the
// lazily loaded document previews need.
export { Button, type ButtonProps, type ButtonVariant } from "./button";
export { Card, EmptyStateCard, type CardProps, type EmptyStateCardProps } from "./card";
export { cx } from "./class-names";
export { Modal, type ModalProps } from "./modal";
export { TextArea, TextInput } from "./text-input";
export { useSettledValue, typingPauseMs } from "./use-settled-value";
export {
  GrowingListLookahead,
  GrowingListMarker,
  growingListStep,
  useGrowingList,
  type GrowingList,
} from "./use-growing-list";
export { clampWholeNumber } from "./whole-number-input";
export {
  ErrorView,
  PanelErrorBoundary,
  errorSentence,
  type ErrorViewProps,
  type PanelErrorBoundaryProps,
} from "./error-view";
export { RouteLoadingFallback, RouteNotFound } from "./route-fallbacks";
export { StandaloneTitleBar, WindowControls } from "./window-controls";
export { hasCustomWindowControls, isMacPlatform, startWindowDrag } from "./window-drag";
export { resolveThemeMode, useResolvedTheme } from "./theme";
export { useMediaQuery } from "./media-query";
export { relativeTime } from "./relative-time";
export { errorMessageOf, showToast, type ToastTone } from "./show-toast";
export { celebrationEvent, dispatchCelebrations, type Celebration } from "./celebration";
export { ExperienceModePicker, StreakDayPicker } from "./experience/experience-pickers";
export { experienceModeOptions, toggleStreakDay, type ExperienceModeOption } from "./experience/experience-modes";
export * from "./appearance/project-appearance";
export { ProjectIcon, type ProjectIconProps, type ProjectIconSize } from "./appearance/project-icon";
export { ProjectColorPicker, ProjectEffectPicker, ProjectIconPicker } from "./appearance/appearance-pickers";
export { appVersion, productLogoPath, productName } from "./app-identity";
export {
  formatActivityTimestamp,
  formatHistoryEntryLabel,
  historyEntryIcon,
  historyIconComponents,
} from "./history-format";
export {
  FieldBlock,
  ProjectAppearanceFields,
  type ProjectAppearanceFieldsProps,
  type ProjectAppearanceValue,
} from "./appearance/project-appearance-fields";
export { ActivityList, type ActivityEntry } from "./activity-list";
export { TrendsLineChart, chartPoints, labelIndices } from "./trends-line-chart";
