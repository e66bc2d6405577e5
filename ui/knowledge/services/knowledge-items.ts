// The entries of a project's knowledge list: notes and documents, newest first,
// then put in the order the user saved. Keys are the item type, ":" and the id.
import type { Document, Note } from "../../data";
import { documentKindLabel } from "./document-kinds";
import { noteDisplayName } from "./note-text";

export type KnowledgeItem =
  | { key: string; id: string; itemType: "note"; name: string; updatedAt: string; note: Note }
  | { key: string; id: string; itemType: "document"; name: string; updatedAt: string; document: Document };

export function knowledgeItems(notes: readonly Note[], documents: readonly Document[]): KnowledgeItem[] {
  const items: KnowledgeItem[] = [
    ...notes.map((note) => ({ key: `note:${note.id}`, id: note.id, itemType: "note" as const, name: noteDisplayName(note.title), updatedAt: note.updatedAt, note })),
    ...documents.map((document) => ({
      key: `document:${document.id}`, id: document.id, itemType: "document" as const, name: document.name, updatedAt: document.updatedAt, document,
    })),
  ];
  return items.sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
}

export function itemKindLabel(item: KnowledgeItem): string {
  return item.itemType === "note" ? "Markdown note" : documentKindLabel(item.document.kind);
}

export function relativeTime(iso: string, now = Date.now()): string {
  const time = Date.parse(iso);
  if (Number.isNaN(time)) return "";
  const seconds = Math.max(0, (now - time) / 1000);
  if (seconds < 50) return "just now";
  if (seconds < 3600) return `${Math.max(1, Math.round(seconds / 60))} min ago`;
  if (seconds < 86_400) return `${Math.round(seconds / 3600)} hr ago`;
  if (seconds < 14 * 86_400) return `${Math.round(seconds / 86_400)} days ago`;
  return new Date(time).toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" });
}
