// A framework page's local draft: the field texts typed and not yet confirmed
// by the database, kept in browser storage per framework, so a closed window,
// a killed program or a failed save loses nothing. Only texts of the page's
// own keys are read back; an unreadable draft counts as none.
import type { FrameworkKind } from "../../../workspace/planning/planning-types";
import { readStoredJson, removeStored, writeStoredText, storageKeys } from "../../../data";

type Drafts = Record<string, string>;

export const frameworkDraftKey = (kind: FrameworkKind, frameworkId: string) =>
  storageKeys.frameworkDraft(kind, frameworkId);

export function readFrameworkDraft(kind: FrameworkKind, frameworkId: string, keys: readonly string[]): Drafts | null {
  const stored = readStoredJson(frameworkDraftKey(kind, frameworkId));
  if (typeof stored !== "object" || stored === null) return null;
  const texts = (stored as { draftsByKey?: unknown }).draftsByKey;
  if (typeof texts !== "object" || texts === null) return null;
  const draft: Drafts = {};
  for (const key of keys) {
    const text = (texts as Record<string, unknown>)[key];
    if (typeof text === "string") draft[key] = text;
  }
  return Object.keys(draft).length > 0 ? draft : null;
}

export function writeFrameworkDraft(kind: FrameworkKind, frameworkId: string, draftsByKey: Drafts): void {
  if (
    !writeStoredText(
      frameworkDraftKey(kind, frameworkId),
      JSON.stringify({ draftsByKey, updatedAt: new Date().toISOString() }),
    )
  ) {
    console.warn(`[${kind} workspace] could not keep the local draft`);
  }
}

export function clearFrameworkDraft(kind: FrameworkKind, frameworkId: string): void {
  if (!removeStored(frameworkDraftKey(kind, frameworkId)))
    console.warn(`[${kind} workspace] could not clear the local draft`);
}
