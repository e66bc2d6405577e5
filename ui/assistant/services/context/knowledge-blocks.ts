// Knowledge context: the three nearest chunks of the project's notes and
// documents, or in full mode one summary of the first notes and documents.
import type { Document, Note } from "../../../data";
import { collapseWhitespace, cutText } from "../text-cut";
import type { ContextBlock, ContextSearchIndex, EmbeddingOptions, KnowledgeChatHit } from "./context-types";

// Very small limits keep the text's start without the ellipsis.
const knowledgeCut = (text: string, limit: number) =>
  limit <= 16 ? collapseWhitespace(text).slice(0, limit) : cutText(text, limit);

export const emptyKnowledgeText = "No knowledge base notes or documents are available yet.";

export function fullKnowledgeBlock(
  notes: readonly Note[],
  documents: readonly Document[],
  budget = 3200,
): ContextBlock {
  if (notes.length === 0 && documents.length === 0) {
    return { source: "knowledge", title: "Knowledge Base", content: `[KNOWLEDGE BASE]\n${emptyKnowledgeText}` };
  }
  const entries = [
    ...notes.slice(0, 8).map((note) => `Note: ${note.title || "Untitled note"}\n${knowledgeCut(note.content, 360)}`),
    ...documents
      .slice(0, 6)
      .map((document) =>
        [
          `Document: ${document.name}`,
          `Summary: ${knowledgeCut(document.summary || document.extractedText, 260)}`,
          `Excerpt: ${knowledgeCut(document.extractedText, 360)}`,
        ].join("\n"),
      ),
  ];
  return {
    source: "knowledge",
    title: "Knowledge Base",
    content: knowledgeCut(["[KNOWLEDGE BASE]", ...entries].join("\n\n"), budget),
  };
}

// The nearest chunks of a question, as a send asks for them.
export function searchKnowledge(
  index: ContextSearchIndex,
  projectId: string,
  query: string,
  embedding?: EmbeddingOptions,
): Promise<KnowledgeChatHit[]> {
  return index.searchForChat(projectId, query, embedding, { maxResults: 3 });
}

export async function retrieveKnowledge(request: {
  mode: "smart" | "full";
  projectId: string;
  query: string;
  notes: readonly Note[];
  documents: readonly Document[];
  budget?: number;
  index: ContextSearchIndex;
  embedding?: EmbeddingOptions;
  // The search, when it was started before the retrieval.
  hits?: Promise<KnowledgeChatHit[]>;
}): Promise<ContextBlock[]> {
  if (request.mode === "full") return [fullKnowledgeBlock(request.notes, request.documents, request.budget)];
  const hits = await (request.hits ??
    searchKnowledge(request.index, request.projectId, request.query, request.embedding));
  return hits.map((hit, index) => ({
    source: "knowledge",
    title: hit.title || `Knowledge source ${index + 1}`,
    subtitle: hit.sourceType === "document" ? "Document match" : "Note match",
    content: knowledgeCut(hit.snippet, request.budget ?? 520),
    metadata: { distance: Math.round(hit.distance * 10000) / 10000, sourceType: hit.sourceType },
  }));
}
