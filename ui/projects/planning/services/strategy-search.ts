// Search over the strategy brief and the project's frameworks. Terms are
// matched literally and case-insensitively (by position, never as a pattern),
// so any text the user types, "c++" or "(" included, is just text.
import type { FrameworkTemplate } from "../../../data";
import type {
  PlanningNarrative,
  ProjectFramework,
  StrategySectionId,
  StrategyWorkspace,
} from "../../../workspace/planning/planning-types";
import { frameworkDisplayName } from "../../../workspace/planning/framework-names";
import { strategySections } from "../../../workspace/planning/strategy-workspace";

export const snippetLimit = 240;
export const minimumQueryLength = 2;

export interface SearchText {
  text: string;
  sourceLabel: string;
}

export interface SearchOccurrence {
  textIndex: number;
  start: number;
  length: number;
  sourceLabel: string;
}

export interface StrategySearchResult {
  kind: "brief" | "framework";
  id: string;
  title: string;
  sectionId?: StrategySectionId;
  frameworkId?: string;
  texts: SearchText[];
  occurrences: SearchOccurrence[];
}

export function searchTerms(query: string): string[] {
  return [...new Set(query.toLowerCase().split(/\s+/).filter(Boolean))];
}

const collapse = (text: string) => text.replace(/\s+/g, " ");
const containsAll = (text: string, terms: readonly string[]) => {
  const lower = text.toLowerCase();
  return terms.every((term) => lower.includes(term));
};

// Every match of any term in the text, longest terms first, never overlapping.
export function findOccurrences(text: string, terms: readonly string[]): { start: number; length: number }[] {
  const lower = text.toLowerCase();
  const taken: { start: number; length: number }[] = [];
  for (const term of [...terms].sort((a, b) => b.length - a.length)) {
    for (let at = lower.indexOf(term); at >= 0; at = lower.indexOf(term, at + term.length)) {
      if (!taken.some((span) => at < span.start + span.length && span.start < at + term.length))
        taken.push({ start: at, length: term.length });
    }
  }
  return taken.sort((a, b) => a.start - b.start);
}

// At most 240 characters around the match, with "..." where the text goes on.
export function matchSnippet(text: string, match?: { start: number; length: number }): string {
  if (!match) return text.length > snippetLimit ? `${text.slice(0, snippetLimit - 3).trim()}...` : text;
  if (text.length <= snippetLimit) return text;
  const leading = match.start > 0 ? 3 : 0;
  const trailing = match.start + match.length < text.length ? 3 : 0;
  const width = Math.max(match.length, snippetLimit - leading - trailing);
  let start = Math.round(match.start + match.length / 2 - width / 2);
  start = Math.max(0, Math.min(start, text.length - width));
  start = Math.min(start, match.start);
  start = Math.max(start, match.start + match.length - width);
  const end = Math.min(text.length, start + width);
  return `${start > 0 ? "..." : ""}${text.slice(start, end)}${end < text.length ? "..." : ""}`;
}

function occurrencesOf(texts: SearchText[], terms: readonly string[]): SearchOccurrence[] {
  return texts.flatMap((entry, textIndex) =>
    findOccurrences(collapse(entry.text), terms).map((span) => ({
      ...span,
      textIndex,
      sourceLabel: entry.sourceLabel,
    })),
  );
}

export interface StrategySearchInput {
  brief: StrategyWorkspace;
  frameworks: readonly ProjectFramework[];
  narratives: readonly PlanningNarrative[];
  templates?: readonly FrameworkTemplate[];
  query: string;
}

export function searchStrategyContent(input: StrategySearchInput): StrategySearchResult[] {
  if (input.query.trim().length < minimumQueryLength) return [];
  const terms = searchTerms(input.query);
  const results: StrategySearchResult[] = [];
  for (const section of strategySections) {
    const values = input.brief[section.id] as unknown as Record<string, string>;
    const texts = section.fields
      .filter((field) => (values[field.key] ?? "").trim() !== "")
      .map((field) => ({ text: `${field.label}: ${values[field.key]}`, sourceLabel: "Strategy" }));
    if (texts.length === 0 || !containsAll(texts.map((entry) => entry.text).join("\n"), terms)) continue;
    results.push({
      kind: "brief",
      id: `brief:${section.id}`,
      title: section.title,
      sectionId: section.id,
      texts,
      occurrences: occurrencesOf(texts, terms),
    });
  }
  for (const framework of input.frameworks) {
    const narrative = input.narratives.find((entry) => entry.frameworkId === framework.instance.id);
    const description =
      framework.template.description || input.templates?.find((t) => t.id === framework.template.id)?.description || "";
    const texts = [
      { text: description, sourceLabel: "Framework" },
      { text: narrative?.summary ?? "", sourceLabel: "Narrative" },
      { text: narrative?.narrative ?? "", sourceLabel: "Narrative" },
      { text: frameworkDisplayName(framework), sourceLabel: "Framework" },
    ].filter((entry) => entry.text.trim() !== "");
    if (!containsAll(texts.map((entry) => entry.text).join("\n"), terms)) continue;
    results.push({
      kind: "framework",
      id: `framework:${framework.instance.id}`,
      title: frameworkDisplayName(framework),
      frameworkId: framework.instance.id,
      texts,
      occurrences: occurrencesOf(texts, terms),
    });
  }
  return results;
}

// The snippet of one occurrence (or of the first text when there is none).
export function resultSnippet(result: StrategySearchResult, occurrenceIndex: number): string {
  const occurrence = result.occurrences[occurrenceIndex];
  if (!occurrence) return matchSnippet(collapse(result.texts[0]?.text ?? ""));
  return matchSnippet(collapse(result.texts[occurrence.textIndex]!.text), occurrence);
}
