// Preferences of this computer's window, kept in the web view's local storage
// under the keys of the data layer's list, and the window event by which the
// recents announce a change. Every read that fails or finds an unusable value
// falls back to the default; a failed write is ignored, since losing a width
// or a theme choice must never stop the frame.
import { readStoredText, storageKeys, writeStoredText } from "../data";
import type { ContextPanelBehavior, ThemeMode } from "./app-store-types";

export const uiPreferenceKeys = {
  defaultTheme: storageKeys.defaultTheme,
  contextPanelBehavior: storageKeys.contextPanelBehavior,
  rightPanelWidth: storageKeys.rightPanelWidth,
  expandedSidebarWidth: storageKeys.expandedSidebarWidth,
  sidebarRecents: storageKeys.sidebarRecents,
  planningFrameworkOrder: storageKeys.planningFrameworkOrder,
  knowledgeItemOrder: storageKeys.knowledgeItemOrder,
  dismissedNotifications: storageKeys.dismissedNotifications,
} as const;

export type UiPreferenceKey = (typeof uiPreferenceKeys)[keyof typeof uiPreferenceKeys];

export const shellWindowEvents = {
  sidebarRecentsChanged: "tavorin-sidebar-recents-changed",
} as const;

export const readPreference = (key: UiPreferenceKey): string | null => readStoredText(key);

export function writePreference(key: UiPreferenceKey, value: string): void {
  writeStoredText(key, value);
}

const themeModes: readonly string[] = ["light", "dark", "system"];

// The theme chosen on the settings page, or null when none usable is stored.
export function readDefaultTheme(): ThemeMode | null {
  const value = readPreference(uiPreferenceKeys.defaultTheme);
  return value !== null && themeModes.includes(value) ? (value as ThemeMode) : null;
}

export function readContextPanelBehavior(): ContextPanelBehavior {
  return readPreference(uiPreferenceKeys.contextPanelBehavior) === "window" ? "window" : "modal";
}

// A stored width as a base-10 integer, or null when missing or not a number.
export function readStoredWidth(key: UiPreferenceKey): number | null {
  const value = readPreference(key);
  if (value === null) return null;
  const parsed = Number.parseInt(value, 10);
  return Number.isFinite(parsed) ? parsed : null;
}

export function writeStoredWidth(key: UiPreferenceKey, width: number): void {
  writePreference(key, String(Math.round(width)));
}
