// Notes and documents of the attached project taken into the composer from
// the knowledge-base picker: each becomes a document attachment carrying its
// text and a summary of its first sentences.
import type { AssistantAttachment } from "../../../ai";
import type { Document, Note } from "../../../data";

export const noteKey = (note: Pick<Note, "id">) => `note:${note.id}`;
export const documentKey = (document: Pick<Document, "id">) => `document:${document.id}`;

// The first three sentences of the white-space-collapsed text, at most 420
// characters.
export function summarizeAttachmentText(text: string): string {
  const collapsed = text.replace(/\s+/g, " ").trim();
  if (!collapsed) return "";
  return collapsed
    .split(/(?<=[.!?])\s+/)
    .slice(0, 3)
    .join(" ")
    .slice(0, 420);
}

export function noteAttachment(note: Pick<Note, "id" | "title" | "content">): AssistantAttachment {
  return {
    id: `assistant-kb-note-${note.id}-${crypto.randomUUID()}`,
    kind: "document",
    name: note.title.trim() || "Untitled note",
    mimeType: "text/markdown",
    extractedText: note.content,
    summary: summarizeAttachmentText(note.content),
  };
}

export function documentAttachment(
  document: Pick<Document, "id" | "name" | "mimeType" | "extractedText" | "summary">,
): AssistantAttachment {
  return {
    id: `assistant-kb-doc-${document.id}-${crypto.randomUUID()}`,
    kind: "document",
    name: document.name,
    mimeType: document.mimeType,
    extractedText: document.extractedText,
    summary: document.summary.trim() || summarizeAttachmentText(document.extractedText),
  };
}

// The chosen keys in the dialog's order: notes first, then documents.
export function chosenAttachments(
  notes: readonly Note[],
  documents: readonly Document[],
  chosen: ReadonlySet<string>,
): AssistantAttachment[] {
  return [
    ...notes.filter((note) => chosen.has(noteKey(note))).map(noteAttachment),
    ...documents.filter((document) => chosen.has(documentKey(document))).map(documentAttachment),
  ];
}
