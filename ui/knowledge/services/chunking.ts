// How a source's text is cut for the vector index: overlapping windows of 900
// characters that step 720 forward (180 shared), so a phrase cut at one window's
// edge is whole in the next.
import { normalizeWhitespace } from "./knowledge-text";

export const chunkSize = 900;
export const chunkOverlap = 180;

export function chunkKnowledgeText(text: string): string[] {
  const normalized = normalizeWhitespace(text);
  if (!normalized) return [];
  if (normalized.length <= chunkSize) return [normalized];
  const chunks: string[] = [];
  let start = 0;
  for (;;) {
    const end = Math.min(normalized.length, start + chunkSize);
    const chunk = normalized.slice(start, end).trim();
    if (chunk) chunks.push(chunk);
    if (end >= normalized.length) break;
    start = Math.max(end - chunkOverlap, start + 1);
  }
  return chunks;
}
