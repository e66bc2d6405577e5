// Whether notes save themselves, kept in browser storage: the text "false"
// turns autosave off, anything else (or nothing) leaves it on. Storage
// failures fall back to on.
import { readStoredText, writeStoredText, storageKeys } from "../../data";

export const autosavePreferenceKey = storageKeys.knowledgeNoteAutosave;

export function readAutosavePreference(): boolean {
  return readStoredText(autosavePreferenceKey) !== "false";
}

export function writeAutosavePreference(enabled: boolean): void {
  // The preference is a convenience; without storage it stays on.
  writeStoredText(autosavePreferenceKey, enabled ? "true" : "false");
}
