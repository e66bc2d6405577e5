// The news spotlight's candidates: every retained article of every project
// with saved feeds, scored 10 for a saved keyword found in its text plus its
// publication time in milliseconds / 10^12, best first; and the rotation's
// choice between keyword and other articles by the configured share.
import type { NewsArticle, Project } from "../../data";

export interface NewsSpotlightCandidate {
  article: NewsArticle;
  keyword: string | null;
  project: Project;
  score: number;
}

export interface ProjectNewsFeed {
  feedUrls: string[];
  keywords: string[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// The feed sources (with an address) and saved keywords in a project's metadata.
export function readProjectNewsFeed(metadata: Record<string, unknown>): ProjectNewsFeed {
  const newsFeed = isRecord(metadata.newsFeed) ? metadata.newsFeed : {};
  const feeds = Array.isArray(newsFeed.feeds) ? newsFeed.feeds : [];
  const keywords = Array.isArray(newsFeed.savedKeywords) ? newsFeed.savedKeywords : [];
  return {
    feedUrls: feeds
      .filter(isRecord)
      .map((feed) => (typeof feed.url === "string" ? feed.url.trim() : ""))
      .filter(Boolean),
    keywords: keywords
      .filter((keyword): keyword is string => typeof keyword === "string")
      .map((keyword) => keyword.trim().toLowerCase())
      .filter(Boolean),
  };
}

export function buildNewsSpotlightCandidates(
  feeds: readonly { project: Project; keywords: readonly string[]; articles: readonly NewsArticle[] }[],
): NewsSpotlightCandidate[] {
  const candidates = feeds.flatMap(({ project, keywords, articles }) =>
    articles.map((article) => {
      const text = [article.title, article.summary, article.feedTitle, article.author ?? ""].join(" ").toLowerCase();
      const keyword = keywords.find((candidate) => text.includes(candidate)) ?? null;
      const published = article.publishedAt ? Date.parse(article.publishedAt) : NaN;
      const score = (keyword ? 10 : 0) + (Number.isFinite(published) ? published / 1e12 : 0);
      return { article, keyword, project, score };
    }),
  );
  return candidates.sort(
    (left, right) =>
      right.score - left.score ||
      (left.article.id < right.article.id ? -1 : left.article.id > right.article.id ? 1 : 0),
  );
}

export function pickNewsSpotlightArticle(
  candidates: readonly NewsSpotlightCandidate[],
  step: number,
  percent: number,
): NewsSpotlightCandidate | null {
  const keyworded = candidates.filter((candidate) => candidate.keyword !== null);
  const others = candidates.filter((candidate) => candidate.keyword === null);
  const at = (list: readonly NewsSpotlightCandidate[]) =>
    list[((step % list.length) + list.length) % list.length] ?? null;
  if (keyworded.length === 0) return others.length ? at(others) : null;
  if (others.length === 0) return at(keyworded);
  const share = Math.min(100, Math.max(0, percent));
  return ((step % 100) + 100) % 100 < share ? at(others) : at(keyworded);
}
