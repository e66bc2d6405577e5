// Whether notes save themselves, kept in browser storage: the text "false"
// turns autosave off, anything else (or nothing) leaves it on. Storage
// failures fall back to on.
export const autosavePreferenceKey = "tavorin:knowledge-note-autosave-enabled";

export function readAutosavePreference(): boolean {
  try {
    return window.localStorage.getItem(autosavePreferenceKey) !== "false";
  } catch {
    return true;
  }
}

export function writeAutosavePreference(enabled: boolean): void {
  try {
    window.localStorage.setItem(autosavePreferenceKey, enabled ? "true" : "false");
  } catch {
    // The preference is a convenience; without storage it stays on.
  }
}
