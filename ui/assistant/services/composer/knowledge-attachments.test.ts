import { describe, expect, it } from "vitest";
import type { Document, Note } from "../../../data";
import { chosenAttachments, documentKey, noteKey, summarizeAttachmentText } from "./knowledge-attachments";

const note = (id: string, title: string, content: string) => ({ id, title, content }) as Note;
const doc = (id: string, name: string, extractedText: string, summary = "") =>
  ({ id, name, mimeType: "application/pdf", extractedText, summary }) as Document;

describe("knowledge-base items taken into the composer", () => {
  it.each([
    ["", ""],
    ["One. Two!  Three?\n\nFour.", "One. Two! Three?"],
    ["x".repeat(500), "x".repeat(420)],
  ])("summarises %j as its first three sentences", (text, summary) => {
    expect(summarizeAttachmentText(text)).toBe(summary);
  });

  it("turns the chosen notes and documents into documents, notes first", () => {
    const notes = [note("n1", "  ", "Berths cost 40. More."), note("n2", "Skipped", "-")];
    const documents = [
      doc("d1", "plan.pdf", "Plan text. Second.", "Own summary."),
      doc("d2", "brief.pdf", "Brief text."),
    ];
    const chosen = new Set([documentKey({ id: "d1" }), noteKey({ id: "n1" }), documentKey({ id: "d2" })]);
    const attachments = chosenAttachments(notes, documents, chosen);
    expect(attachments.map(({ id, ...rest }) => [id.replace(/-[0-9a-f-]{36}$/, ""), rest])).toEqual([
      [
        "assistant-kb-note-n1",
        {
          kind: "document",
          name: "Untitled note",
          mimeType: "text/markdown",
          extractedText: "Berths cost 40. More.",
          summary: "Berths cost 40. More.",
        },
      ],
      [
        "assistant-kb-doc-d1",
        {
          kind: "document",
          name: "plan.pdf",
          mimeType: "application/pdf",
          extractedText: "Plan text. Second.",
          summary: "Own summary.",
        },
      ],
      [
        "assistant-kb-doc-d2",
        {
          kind: "document",
          name: "brief.pdf",
          mimeType: "application/pdf",
          extractedText: "Brief text.",
          summary: "Brief text.",
        },
      ],
    ]);
  });
});
