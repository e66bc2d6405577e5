// How addresses are read: project sections, insight panels, search values and
// the article ids that pages put into article addresses. Pages and the tab
// strip read addresses only through these, so a path means the same everywhere.
export type NormalizedProjectSection = "planning" | "knowledge" | "actions" | "insights";

// Every section other than these three, "overview" included, shows planning.
export function normalizeProjectSection(section: unknown): NormalizedProjectSection {
  return section === "knowledge" || section === "actions" || section === "insights" ? section : "planning";
}

export const insightPanelLabels = {
  progress: "Progress",
  "news-feed": "News Feed",
  trends: "Trends & Analysis",
  recommendations: "Recommendations",
} as const;

export type InsightPanel = keyof typeof insightPanelLabels;

// The panels whose pages exist; only these are routed and listed.
export const builtInsightPanels: readonly InsightPanel[] = ["progress", "news-feed", "trends", "recommendations"];

export const isInsightPanel = (value: unknown): value is InsightPanel =>
  typeof value === "string" && Object.hasOwn(insightPanelLabels, value);

export const shellSectionLabels = {
  planning: "Strategy",
  knowledge: "Knowledge Base",
  actions: "Artifacts",
  insights: "Insights",
  insightsHub: "Zivezed",
} as const;

const capitalized = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function projectSectionHistoryTitle(section: string): string {
  if (section === "knowledge") return "Knowledge Base workspace";
  if (section === "actions") return "Artifacts workspace";
  if (section === "planning") return "Strategy workspace";
  return `${capitalized(section)} workspace`;
}

// A text search value counts only when it is a string.
export const textSearchValue = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

const trimmedOrAbsent = (value: unknown): string | undefined => {
  const text = textSearchValue(value)?.trim();
  return text ? text : undefined;
};

export interface NewsArticleSearch {
  feedTitle?: string;
  publishedAt?: string;
  title?: string;
  url: string;
}

// The article's address is kept only as an http or https URL in the parser's
// serialised form; anything else becomes the empty text, which the article
// route shows as unavailable, so no other scheme is ever handed on.
export function normalizeNewsArticleSearch(search: Record<string, unknown>): NewsArticleSearch {
  return {
    feedTitle: trimmedOrAbsent(search.feedTitle),
    publishedAt: trimmedOrAbsent(search.publishedAt),
    title: trimmedOrAbsent(search.title),
    url: normalizeArticleUrl(search.url),
  };
}

function normalizeArticleUrl(value: unknown): string {
  const text = textSearchValue(value)?.trim();
  if (!text) return "";
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : "";
  } catch {
    return "";
  }
}

// The insights hub's project from a raw query string, with or without its "?".
export function projectIdFromSearch(query: string): string | undefined {
  const params = new URLSearchParams(query.startsWith("?") ? query.slice(1) : query);
  return trimmedOrAbsent(params.get("projectId") ?? undefined);
}

// 32-bit FNV-1a over UTF-16 code units.
function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}

// The `$articleId` of an article's address: a slug of its title and a hash of
// its id and link, so two articles with one title still get two addresses.
export function newsArticleRouteId(article: { id: string; title: string; link: string }): string {
  const slug =
    article.title
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "")
      .slice(0, 48) || "article";
  return `${slug}-${fnv1a(`${article.id}|${article.link}`).toString(36)}`;
}
