// A note's local draft: its title and content as typed, kept in browser storage
// until a save has stored exactly that text, so a closed window, a killed
// program or a failed save loses nothing typed. Storage failures are logged and
// otherwise ignored; an unreadable draft counts as none.
export interface NoteText {
  title: string;
  content: string;
}

export const noteDraftKey = (noteId: string) => `tavorin:note-draft:v1:${noteId}`;

export function readNoteDraft(noteId: string): NoteText | null {
  try {
    const text = window.localStorage.getItem(noteDraftKey(noteId));
    if (text === null) return null;
    const stored: unknown = JSON.parse(text);
    if (typeof stored !== "object" || stored === null) return null;
    const { title, content } = stored as Record<string, unknown>;
    return typeof title === "string" && typeof content === "string" ? { title, content } : null;
  } catch (error) {
    console.warn("[knowledge] could not read a note's local draft", error);
    return null;
  }
}

export function writeNoteDraft(noteId: string, text: NoteText): void {
  try {
    window.localStorage.setItem(noteDraftKey(noteId), JSON.stringify({ ...text, updatedAt: new Date().toISOString() }));
  } catch (error) {
    console.warn("[knowledge] could not keep a note's local draft", error);
  }
}

export function clearNoteDraft(noteId: string): void {
  try {
    window.localStorage.removeItem(noteDraftKey(noteId));
  } catch (error) {
    console.warn("[knowledge] could not clear a note's local draft", error);
  }
}
