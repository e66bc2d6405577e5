// The entries of the overview's Analysis card: up to six newest knowledge
// documents, then the first six artifacts, then up to six newest project chat
// threads, each summarised in a few plain sentences.
import type { Document } from "../../../data";
import { artifactTypeLabel, type ProjectArtifact } from "./project-overview-model";

export interface AnalysisThread {
  id: string;
  title: string;
  updatedAt: string;
  messages: readonly { role: string; content: string }[];
}

export interface AnalysisEntry {
  key: string;
  kind: "KB Document" | "Artifact" | "Chat query";
  title: string;
  summary: string;
  time: string;
  documentId?: string;
  artifactId?: string;
}

const sentenceLimit = 320;

// Markdown reduced to plain text: heading, emphasis, code, quote and list marks
// become spaces, links keep their text, whitespace is collapsed and no space
// is left before a stop or comma.
export function cleanMarkdown(text: string): string {
  return text
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/[#*_`>-]/g, " ")
    .replace(/\s+/g, " ")
    .replace(/ ([.!?,;:])/g, "$1")
    .trim();
}

const endsLikeSentence = (text: string) => /[.!?]$/.test(text);
const asSentence = (text: string) => (text === "" || endsLikeSentence(text) ? text : `${text}.`);

function shortened(text: string): string {
  return text.length <= sentenceLimit ? text : `${text.slice(0, sentenceLimit - 3).trimEnd()}...`;
}

// The first three sentences, each at most 320 characters and ended with a stop.
export function firstSentences(text: string, count = 3): string {
  const sentences = cleanMarkdown(text).match(/[^.!?]+[.!?]*/g) ?? [];
  return sentences
    .map((sentence) => sentence.trim())
    .filter(Boolean)
    .slice(0, count)
    .map((sentence) => asSentence(sentence.slice(0, sentenceLimit)))
    .join(" ");
}

export function documentSummary(document: Pick<Document, "name" | "summary" | "extractedText">): string {
  return (
    firstSentences(document.summary) ||
    firstSentences(document.extractedText) ||
    `"${document.name}" is available in the knowledge base for this project.`
  );
}

export function artifactSummary(artifact: ProjectArtifact): string {
  const detail = cleanMarkdown(artifact.description) || artifact.title;
  const text = `"${artifact.title}" is a ${artifactTypeLabel(artifact.type)} artifact for this project. ${detail}`;
  return asSentence(shortened(text.trim())) || "Open it to review the current structure and working details.";
}

export function threadSummary(thread: AnalysisThread): string {
  const lastUser = [...thread.messages].reverse().find((message) => message.role === "user");
  const cleaned = cleanMarkdown(lastUser?.content ?? "");
  if (cleaned) return asSentence(shortened(cleaned));
  return `This project chat thread contains ${thread.messages.length} messages of project-context reasoning.`;
}

const newestFirst = <T extends { updatedAt: string }>(items: readonly T[]) =>
  [...items].sort((left, right) => (Date.parse(right.updatedAt) || 0) - (Date.parse(left.updatedAt) || 0));

export function analysisEntries(
  documents: readonly Document[],
  artifacts: readonly ProjectArtifact[],
  threads: readonly AnalysisThread[],
): AnalysisEntry[] {
  return [
    ...newestFirst(documents)
      .slice(0, 6)
      .map((document) => ({
        key: `document:${document.id}`,
        kind: "KB Document" as const,
        title: document.name,
        summary: documentSummary(document),
        time: document.updatedAt,
        documentId: document.id,
      })),
    ...artifacts.slice(0, 6).map((artifact) => ({
      key: `artifact:${artifact.id}`,
      kind: "Artifact" as const,
      title: artifact.title,
      summary: artifactSummary(artifact),
      time: artifact.createdAt,
      artifactId: artifact.id,
    })),
    ...newestFirst(threads)
      .slice(0, 6)
      .map((thread) => ({
        key: `thread:${thread.id}`,
        kind: "Chat query" as const,
        title: thread.title.trim() || "Project conversation",
        summary: threadSummary(thread),
        time: thread.updatedAt,
      })),
  ];
}
