// The snippet of a search result: a window of the text around the first
// occurrence of the query (matched literally, ignoring case), with "..." on
// each side that was cut.
import { collapseWhiteSpace, truncateText } from "../format/truncate-text";

const ellipsis = "...";

export function buildSearchSnippet(source: string, query: string, limit: number): string {
  const text = collapseWhiteSpace(source);
  if (!query) return truncateText(text, limit);
  if (text.length <= limit) return text;
  const position = text.toLowerCase().indexOf(query.toLowerCase());
  if (position < 0) return truncateText(text, limit);
  const lead = position > 0 ? ellipsis.length : 0;
  const tail = position + query.length < text.length ? ellipsis.length : 0;
  const width = Math.max(query.length, limit - lead - tail);
  let start = 0;
  let end = text.length;
  if (text.length > width) {
    start = Math.max(0, position - Math.floor((width - query.length) / 2));
    end = start + width;
    if (end > text.length) {
      end = text.length;
      start = Math.max(0, end - width);
    }
    if (position < start) {
      start = position;
      end = Math.min(text.length, start + width);
    }
    if (position + query.length > end) {
      end = Math.min(text.length, position + query.length);
      start = Math.max(0, end - width);
    }
  }
  return `${start > 0 ? ellipsis : ""}${text.slice(start, end)}${end < text.length ? ellipsis : ""}`;
}

// The description cut at every occurrence of the query, taken literally and
// ignoring case; the occurrences are the marked pieces.
export interface HighlightPiece {
  text: string;
  marked: boolean;
}

export function splitHighlights(text: string, query: string): HighlightPiece[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return text ? [{ text, marked: false }] : [];
  const lower = text.toLowerCase();
  const pieces: HighlightPiece[] = [];
  let from = 0;
  for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, from)) {
    if (at > from) pieces.push({ text: text.slice(from, at), marked: false });
    pieces.push({ text: text.slice(at, at + needle.length), marked: true });
    from = at + needle.length;
  }
  if (from < text.length) pieces.push({ text: text.slice(from), marked: false });
  return pieces;
}
