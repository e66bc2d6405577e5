// Where the words of a query occur in one knowledge item, for the search
// results' match counters: the occurrences across the item's texts in order,
// a 240-character snippet around any one of them, and the parts of a snippet
// to mark.
import type { Document, Note } from "../../data";
import { normalizeWhitespace, stripPageMarkers } from "./knowledge-text";

export const occurrenceSnippetLength = 240;

export interface Occurrence {
  text: number;
  start: number;
  length: number;
}

export function queryTerms(query: string): string[] {
  return [...new Set(query.trim().toLowerCase().split(/\s+/).filter(Boolean))];
}

// The texts searched for occurrences, each whitespace-normalised: a note's
// content then its title; a document's extracted text (without its page
// markers), its summary, then its name.
export function occurrenceTexts(item: { note: Note } | { document: Document }): string[] {
  if ("note" in item) return [item.note.content, item.note.title].map(normalizeWhitespace);
  const { document } = item;
  return [stripPageMarkers(document.extractedText), document.summary, document.name].map(normalizeWhitespace);
}

// Every occurrence of a term, case-insensitively; at each position the longest
// term that matches wins, and occurrences do not overlap.
export function findOccurrences(texts: readonly string[], terms: readonly string[]): Occurrence[] {
  const sorted = [...terms].filter(Boolean).sort((a, b) => b.length - a.length);
  if (!sorted.length) return [];
  const occurrences: Occurrence[] = [];
  texts.forEach((text, index) => {
    const lower = text.toLowerCase();
    let at = 0;
    while (at < lower.length) {
      const term = sorted.find((candidate) => lower.startsWith(candidate, at));
      if (term) {
        occurrences.push({ text: index, start: at, length: term.length });
        at += term.length;
      } else at += 1;
    }
  });
  return occurrences;
}

// The text around an occurrence: whole when it is short; otherwise a window
// centred on the match, kept inside the text, with "..." where it is cut. The
// window is 240 characters less 3 for each "..." it carries, never shorter
// than the match.
export function snippetAround(text: string, occurrence: Pick<Occurrence, "start" | "length">): string {
  if (text.length <= occurrenceSnippetLength) return text;
  const window = (dots: number) => {
    const width = Math.max(occurrence.length, occurrenceSnippetLength - 3 * dots);
    const centred = Math.round(occurrence.start + occurrence.length / 2 - width / 2);
    const start = Math.max(0, Math.min(centred, text.length - width));
    return { start, end: Math.min(text.length, start + width) };
  };
  let { start, end } = window(2);
  const dots = (start > 0 ? 1 : 0) + (end < text.length ? 1 : 0);
  if (dots < 2) ({ start, end } = window(dots));
  return `${start > 0 ? "..." : ""}${text.slice(start, end)}${end < text.length ? "..." : ""}`;
}

// The snippet split into parts, each marked when it equals a term (any case).
export function markedParts(text: string, terms: readonly string[]): { text: string; marked: boolean }[] {
  const sorted = [...terms].filter(Boolean).sort((a, b) => b.length - a.length);
  if (!sorted.length) return [{ text, marked: false }];
  const escaped = sorted.map((term) => term.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
  return text
    .split(new RegExp(`(${escaped.join("|")})`, "gi"))
    .filter((part) => part !== "")
    .map((part) => ({ text: part, marked: sorted.includes(part.toLowerCase()) }));
}
