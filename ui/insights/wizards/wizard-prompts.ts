// What the news feed's two AI dialogs send and how their answers are read:
// the keyword dialog's prompt and strict JSON reading, and the source finder's
// prompt with its shared excerpt budgets, its lenient reading of suggestions
// and the news aggregator's search feed for the project's name.
import { normalizeFeedUrl } from "../../workspace/insights/news-feed-metadata";

export interface ContextNarrative {
  title: string;
  summary: string;
  narrative: string;
}

export interface ContextDocument {
  name: string;
  summary: string;
  extractedText: string;
}

export interface ContextNote {
  title: string;
  content: string;
}

// Trimmed; longer than n keeps the first n characters and "…".
function cutTrimmed(text: string, n: number): string {
  const trimmed = text.trim();
  return trimmed.length > n ? `${trimmed.slice(0, n)}…` : trimmed;
}

// Whitespace collapsed; longer than n keeps n − 1 characters, trimmed, and "…".
export function cutCollapsed(text: string, n: number): string {
  const collapsed = text.replace(/\s+/g, " ").trim();
  if (collapsed.length <= n) return collapsed;
  return `${collapsed.slice(0, Math.max(0, n - 1)).trim()}…`;
}

export const keywordSystemPrompt = [
  "You are helping configure news feed monitoring keywords for a project in the Tavorin app.",
  "Given strategy narratives and knowledge base excerpts, propose concise search keywords (typically 1–3 words each) a user should track in RSS headlines.",
  "Keywords must be specific to the domain, stakeholders, technologies, risks, and themes implied by the context—not generic filler.",
  "Avoid duplicates and near-duplicates. Prefer proper nouns, product names, regulation topics, and domain terms that appear or are strongly implied.",
  'Respond with a single JSON object: { "keywords": string[] }. No markdown fences, no extra keys, no commentary.',
].join("\n");

export function keywordUserPrompt(
  projectName: string,
  narratives: readonly ContextNarrative[],
  documents: readonly ContextDocument[],
): string {
  const narrativeText =
    narratives.length === 0
      ? "(none selected)"
      : narratives
          .map((narrative) =>
            [
              `### ${narrative.title}`,
              ...(narrative.summary.trim() ? [`Summary: ${cutTrimmed(narrative.summary, 1200)}`] : []),
              ...(narrative.narrative.trim() ? [`Narrative: ${cutTrimmed(narrative.narrative, 4000)}`] : []),
            ].join("\n"),
          )
          .join("\n\n");
  const documentText =
    documents.length === 0
      ? "(none selected)"
      : documents
          .map(
            (document) =>
              `### ${document.name}\n${cutTrimmed(document.summary.trim() || document.extractedText, 3500)}`,
          )
          .join("\n\n");
  return [
    "Propose 6–20 distinct keywords as JSON.",
    "Each keyword should help surface relevant news articles for this project.",
    "",
    "Context:",
    `[PROJECT] ${projectName.trim() || "Project"}`,
    "",
    "[PLANNING NARRATIVES]",
    narrativeText,
    "",
    "[KNOWLEDGE DOCUMENTS]",
    documentText,
  ].join("\n");
}

export const keywordSchema = {
  type: "object",
  properties: {
    keywords: { type: "array", minItems: 1, maxItems: 32, items: { type: "string", minLength: 1, maxLength: 80 } },
  },
  required: ["keywords"],
  additionalProperties: false,
};

export function parseKeywordAnswer(answer: string): string[] {
  const text = answer
    .trim()
    .replace(/^```(?:json)?\s*/i, "")
    .replace(/\s*```$/, "")
    .trim();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new Error("The model did not return valid JSON.");
  }
  if (typeof parsed !== "object" || parsed === null) throw new Error("The model returned an unexpected JSON shape.");
  const keywords = (parsed as { keywords?: unknown }).keywords;
  if (!Array.isArray(keywords)) throw new Error("Missing keywords array in model output.");
  const list = keywords
    .filter((entry): entry is string => typeof entry === "string")
    .map((entry) => entry.trim())
    .filter(Boolean);
  if (list.length === 0) throw new Error("No keywords were parsed from the model output.");
  return list;
}

export type ReasoningChoice = "none" | "low" | "medium" | "high";

const reasoningLines: Record<ReasoningChoice, string> = {
  none: "Keep reasoning internal and answer directly.",
  low: "Use light internal reasoning before answering.",
  medium: "Use a balanced amount of internal reasoning before answering.",
  high: "Use thorough internal reasoning, check feed-fit carefully, and avoid weak guesses.",
};

export const maxFeedSuggestions = 8;

export function googleNewsSearchUrl(searchBase: string, query: string): string {
  const url = new URL(searchBase);
  url.search = new URLSearchParams({ q: query, hl: "en-US", gl: "US", ceid: "US:en" }).toString();
  return url.toString();
}

export function feedSystemPrompt(reasoning: ReasoningChoice, searchBase: string): string {
  return [
    "You recommend RSS or Atom feeds that a project team should monitor.",
    reasoningLines[reasoning],
    'Return JSON only with the shape {"suggestions":[{"title":"","url":"","category":"","rationale":""}]} and no markdown.',
    `Return between 4 and ${maxFeedSuggestions} suggestions.`,
    "Every suggestion must be a direct RSS or Atom feed URL, not a homepage, article page, or generic website URL.",
    "Include at least one Google News RSS search feed when it is relevant to the project.",
    `You may use the standard Google News RSS search pattern: ${searchBase}?q=<query>&hl=en-US&gl=US&ceid=US:en`,
    "Prefer feeds that are highly relevant to the project and likely to exist: official company blogs, product update feeds, engineering blogs, regulator feeds, industry publications, or topic-specific news feeds.",
    "Avoid made-up endpoints. If you are not reasonably confident a source exposes RSS or Atom, do not include it.",
    "Rationales must be concise and explain why the feed matters for this project.",
    "When multiple feeds are possible, favor a diverse set of sources instead of near-duplicates.",
  ].join("\n");
}

// Excerpts share one budget: each is cut to the smaller of its own limit and
// what the budget has left, and the budget shrinks by what it took.
function budgeted<T>(items: readonly T[], total: number, each: number, textOf: (item: T) => string): string[] {
  let left = total;
  return items.map((item) => {
    const excerpt = left > 0 ? cutCollapsed(textOf(item), Math.min(each, left)) : "";
    left -= excerpt.length;
    return excerpt;
  });
}

export interface FeedPromptInput {
  name: string;
  description: string;
  addedContext: string;
  existingFeeds: readonly string[];
  narratives: readonly ContextNarrative[];
  notes: readonly ContextNote[];
  documents: readonly ContextDocument[];
}

export function feedUserPrompt(input: FeedPromptInput): string {
  const narrativeExcerpts = budgeted(input.narratives, 8000, 1600, (narrative) => narrative.narrative);
  const noteExcerpts = budgeted(input.notes, 5000, 900, (note) => note.content);
  const documentExcerpts = budgeted(
    input.documents,
    5000,
    900,
    (document) => document.summary.trim() || document.extractedText,
  );
  const narratives =
    input.narratives.length === 0
      ? "No strategy narratives were selected."
      : input.narratives
          .map((narrative, index) =>
            [
              `Narrative ${index + 1}: ${narrative.title}`,
              ...(narrative.summary.trim() ? [`Summary: ${cutCollapsed(narrative.summary, 240)}`] : []),
              `Excerpt: ${narrativeExcerpts[index] || "(no narrative content available)"}`,
            ].join("\n"),
          )
          .join("\n\n");
  const notes =
    input.notes.length === 0
      ? "No knowledge notes were selected."
      : input.notes
          .map(
            (note, index) =>
              `Note ${index + 1}: ${note.title.trim() || "Untitled note"}\nExcerpt: ${noteExcerpts[index] || "(no note content available)"}`,
          )
          .join("\n\n");
  const documents =
    input.documents.length === 0
      ? "No knowledge documents were selected."
      : input.documents
          .map(
            (document, index) =>
              `Document ${index + 1}: ${document.name}\nExcerpt: ${documentExcerpts[index] || "(no document text available)"}`,
          )
          .join("\n\n");
  const feeds =
    input.existingFeeds.length === 0
      ? "No RSS feeds are currently saved."
      : input.existingFeeds.map((url, index) => `${index + 1}. ${url}`).join("\n");
  return [
    "Recommend RSS or Atom feeds that would help this project track external developments.",
    "Use the project description and selected context to infer what organizations, technologies, domains, competitors, partners, or regulatory topics should be monitored.",
    "Do not repeat feeds already in the existing feed list.",
    "For Google News search feeds, choose targeted search queries rather than overly broad ones.",
    [
      "[PROJECT]",
      `Name: ${input.name}`,
      input.description.trim() ? `Description: ${input.description.trim()}` : "Description: (not provided)",
      input.addedContext.trim() ? `Added context: ${input.addedContext.trim()}` : "Added context: (none provided)",
    ].join("\n"),
    `[EXISTING FEEDS]\n${feeds}`,
    `[PLANNING NARRATIVES]\n${narratives}`,
    `[KNOWLEDGE NOTES]\n${notes}`,
    `[KNOWLEDGE DOCUMENTS]\n${documents}`,
  ].join("\n\n");
}

export const feedSchema = {
  type: "object",
  properties: {
    suggestions: {
      type: "array",
      minItems: 1,
      maxItems: maxFeedSuggestions,
      items: {
        type: "object",
        properties: {
          title: { type: "string" },
          url: { type: "string" },
          category: { type: "string" },
          rationale: { type: "string" },
        },
        required: ["title", "url", "category", "rationale"],
        additionalProperties: false,
      },
    },
  },
  required: ["suggestions"],
  additionalProperties: false,
};

export type ValidationState = "valid" | "duplicate" | "invalid";

export interface FeedSuggestion {
  id: string;
  title: string;
  url: string;
  category: string;
  rationale: string;
  validationState?: ValidationState;
  validationMessage?: string | null;
  articleCount?: number | null;
  resolvedTitle?: string | null;
}

const reasoningBlocks = /<(reasoning|thinking|think|reason)\b[^>]*>[\s\S]*?<\/\1\s*>\s*/gi;

function httpUrl(text: string): string | null {
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:" ? url.toString() : null;
  } catch {
    return null;
  }
}

// Suggestions with four non-empty texts and an http(s) address, at most eight.
export function parseFeedSuggestions(answer: string, newId: () => string): FeedSuggestion[] {
  const text = answer.replace(reasoningBlocks, "");
  const start = text.indexOf("{");
  const end = text.lastIndexOf("}");
  if (start < 0 || end < start) throw new Error("The selected model did not return JSON.");
  const parsed: unknown = JSON.parse(text.slice(start, end + 1));
  const list =
    typeof parsed === "object" && parsed !== null ? (parsed as { suggestions?: unknown }).suggestions : undefined;
  if (!Array.isArray(list)) throw new Error("The selected model did not return source suggestions.");
  const kept = list
    .flatMap((entry: unknown): FeedSuggestion[] => {
      if (typeof entry !== "object" || entry === null) return [];
      const record = entry as Record<string, unknown>;
      const fields = ["title", "url", "category", "rationale"].map((field) =>
        typeof record[field] === "string" ? (record[field] as string).trim() : "",
      );
      if (fields.some((field) => field === "")) return [];
      const url = httpUrl(fields[1] ?? "");
      if (!url) return [];
      return [{ id: newId(), title: fields[0] ?? "", url, category: fields[2] ?? "", rationale: fields[3] ?? "" }];
    })
    .slice(0, maxFeedSuggestions);
  if (kept.length === 0) throw new Error("No usable RSS feed suggestions were returned.");
  return kept;
}

export function googleNewsSuggestion(
  projectName: string,
  searchBase: string,
  newId: () => string,
): FeedSuggestion | null {
  const name = projectName.trim();
  if (!name) return null;
  return {
    id: newId(),
    title: `Google News: ${name}`,
    url: googleNewsSearchUrl(searchBase, name),
    category: "news search",
    rationale: `Broad coverage for ${name} across publishers indexed by Google News.`,
  };
}

// The Google News suggestion first, then the model's, each address once.
export function withSearchFeedFirst(
  suggestions: readonly FeedSuggestion[],
  searchFeed: FeedSuggestion | null,
): FeedSuggestion[] {
  const seen = new Set<string>();
  return [...(searchFeed ? [searchFeed] : []), ...suggestions].filter((suggestion) => {
    const key = normalizeFeedUrl(suggestion.url).toLowerCase();
    if (!key || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}
