// Dismissed notification cards are kept in this window's local storage, so a
// card the user cleared stays cleared after a relaunch until the condition
// behind it changes (its signature). Only the most recent entries are kept,
// which bounds the stored map however many projects come and go.
import { useAppStore, readPreference, uiPreferenceKeys, writePreference } from "../../stores";

export const maxStoredDismissals = 500;

export function parseDismissedSignatures(text: string | null): Record<string, string> {
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
    const entries = Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === "string");
    return Object.fromEntries(entries.slice(-maxStoredDismissals));
  } catch {
    return {};
  }
}

export function serializeDismissedSignatures(signatures: Readonly<Record<string, string>>): string {
  return JSON.stringify(Object.fromEntries(Object.entries(signatures).slice(-maxStoredDismissals)));
}

// Reads the stored dismissals into the app store, then writes every change
// back. Returns the function that stops writing.
export function persistDismissedNotifications(): () => void {
  const stored = parseDismissedSignatures(readPreference(uiPreferenceKeys.dismissedNotifications));
  if (Object.keys(stored).length > 0) {
    const current = useAppStore.getState().contextPanelDismissedNotificationSignatures;
    useAppStore.setState({ contextPanelDismissedNotificationSignatures: { ...stored, ...current } });
  }
  return useAppStore.subscribe((state, previous) => {
    if (state.contextPanelDismissedNotificationSignatures === previous.contextPanelDismissedNotificationSignatures)
      return;
    writePreference(
      uiPreferenceKeys.dismissedNotifications,
      serializeDismissedSignatures(state.contextPanelDismissedNotificationSignatures),
    );
  });
}
