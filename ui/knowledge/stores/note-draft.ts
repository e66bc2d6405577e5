// A note's local draft: its title and content as typed, kept in browser storage
// until a save has stored exactly that text, so a closed window, a killed
// program or a failed save loses nothing typed. Failed writes are logged and
// otherwise ignored; an unreadable draft counts as none.
import { isPlainObject, readStoredJson, removeStored, writeStoredJson, storageKeys } from "../../data";

export interface NoteText {
  title: string;
  content: string;
}

export const noteDraftKey = storageKeys.noteDraft;

export function readNoteDraft(noteId: string): NoteText | null {
  const stored = readStoredJson(noteDraftKey(noteId));
  if (!isPlainObject(stored)) return null;
  const { title, content } = stored;
  return typeof title === "string" && typeof content === "string" ? { title, content } : null;
}

export function writeNoteDraft(noteId: string, text: NoteText): void {
  if (!writeStoredJson(noteDraftKey(noteId), { ...text, updatedAt: new Date().toISOString() }))
    console.warn("[knowledge] could not keep a note's local draft");
}

export function clearNoteDraft(noteId: string): void {
  if (!removeStored(noteDraftKey(noteId))) console.warn("[knowledge] could not clear a note's local draft");
}
