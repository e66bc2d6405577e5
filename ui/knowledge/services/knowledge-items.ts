// The entries of a project's knowledge list: notes, documents and meeting
// sessions, newest first, then put in the order the user saved. Keys are the
// item type, ":" and the id.
import type { Document, MeetingNoteSession, Note } from "../../data";
import { documentKindLabel } from "./document-kinds";
import { noteDisplayName } from "./note-text";

export { relativeTime } from "../../components";

export type KnowledgeItem =
  | { key: string; id: string; itemType: "note"; name: string; updatedAt: string; note: Note }
  | { key: string; id: string; itemType: "document"; name: string; updatedAt: string; document: Document }
  | {
      key: string;
      id: string;
      itemType: "meeting_notes";
      name: string;
      updatedAt: string;
      session: MeetingNoteSession;
    };

export function knowledgeItems(
  notes: readonly Note[],
  documents: readonly Document[],
  sessions: readonly MeetingNoteSession[] = [],
): KnowledgeItem[] {
  const items: KnowledgeItem[] = [
    ...notes.map((note) => ({
      key: `note:${note.id}`,
      id: note.id,
      itemType: "note" as const,
      name: noteDisplayName(note.title),
      updatedAt: note.updatedAt,
      note,
    })),
    ...documents.map((document) => ({
      key: `document:${document.id}`,
      id: document.id,
      itemType: "document" as const,
      name: document.name,
      updatedAt: document.updatedAt,
      document,
    })),
    ...sessions.map((session) => ({
      key: `meeting_notes:${session.id}`,
      id: session.id,
      itemType: "meeting_notes" as const,
      name: session.title,
      updatedAt: session.updatedAt,
      session,
    })),
  ];
  return items.sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
}

export function itemKindLabel(item: KnowledgeItem): string {
  if (item.itemType === "meeting_notes") return "Meeting notes";
  return item.itemType === "note" ? "Markdown note" : documentKindLabel(item.document.kind);
}
