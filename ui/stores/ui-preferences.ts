// Preferences of this computer's window, kept in browser local storage under
// keys beginning "tavorin-", and the window events by which parts of the front
// end announce that such a stored value changed. Every read that throws or
// finds an unusable value falls back to the default; a failed write is
// ignored, since losing a width or a theme choice must never stop the frame.
import type { ContextPanelBehavior, ThemeMode } from "./app-store-types";

export const uiPreferenceKeys = {
  defaultTheme: "tavorin-default-theme",
  contextPanelBehavior: "tavorin-context-panel-behavior",
  rightPanelWidth: "tavorin-right-panel-width",
  expandedSidebarWidth: "tavorin-expanded-sidebar-width",
  sidebarRecents: "tavorin-sidebar-recents",
  planningFrameworkOrder: "tavorin-planning-framework-order",
  knowledgeItemOrder: "tavorin-knowledge-item-order",
  dismissedNotifications: "tavorin-dismissed-notifications",
} as const;

export type UiPreferenceKey = (typeof uiPreferenceKeys)[keyof typeof uiPreferenceKeys];

export const shellWindowEvents = {
  sidebarRecentsChanged: "tavorin-sidebar-recents-changed",
  planningFrameworkOrderChanged: "tavorin:planning-framework-order-changed",
  knowledgeItemOrderChanged: "tavorin:knowledge-item-order-changed",
} as const;

export function readPreference(key: UiPreferenceKey): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writePreference(key: UiPreferenceKey, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // A full or unavailable storage only costs the preference.
  }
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
