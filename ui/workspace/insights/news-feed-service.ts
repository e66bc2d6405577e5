// Fetching a project's feeds into its retained articles. Nothing runs in the
// background: a refresh happens only when a caller asks for one. Each source is
// fetched by the native core (which checks every address it connects to) and
// parsed here; the newest articles of one refresh are stored, rows not seen
// within the retention window are pruned, and only rows of the project's
// current sources are answered.
import { invokeChecked, z } from "../../bridge";
import {
  newsArticleRepository,
  queryKeys,
  retainedAfterRefresh,
  settingsService,
  type NewsArticle,
  type NewsArticleRepository,
  type NewsFeedSettings,
  type TimeUnit,
} from "../../data";
import { feedNotSupported, feedNotXml, hostLabel, parseFeedDocument, type FeedItem } from "./feed-document";
import type { NewsFeedSource } from "./news-feed-metadata";

export const feedNotLoaded = "The feed could not be loaded.";

// Where a project's refresh is cached: every reader of the same sources shares it.
export const newsFeedQueryKey = (projectId: string, sources: readonly NewsFeedSource[]) =>
  [...queryKeys.newsFeed(projectId), sources.map((source) => source.url).join("|")] as const;
const maxArticlesPerRefresh = 36;

export interface NewsFeedSourceResult<A = FeedItem | NewsArticle> {
  sourceId: string;
  sourceUrl: string;
  sourceTitle: string;
  siteUrl: string | null;
  description: string | null;
  articles: A[];
  articleCount: number;
  error: string | null;
  fetchedAt: string;
}

export interface NewsFeedRefreshResult {
  feeds: NewsFeedSourceResult<NewsArticle>[];
  articles: NewsArticle[];
  fetchedAt: string;
  successfulFeedCount: number;
  failedFeedCount: number;
}

export interface NewsFeedDependencies {
  fetchFeed: (url: string) => Promise<string>;
  repository: Pick<NewsArticleRepository, "listRetainedByProject" | "storeRefreshedArticles">;
  readSettings: () => Promise<NewsFeedSettings>;
  now: () => Date;
}

const defaultDependencies: NewsFeedDependencies = {
  fetchFeed: (url) => invokeChecked("fetch_rss_feed", { url }, z.string()),
  repository: newsArticleRepository,
  readSettings: () => settingsService.getNewsFeedSettings(),
  now: () => new Date(),
};

const knownFailures = new Set([feedNotXml, feedNotSupported]);

// Subtracts in local time; a day the target month lacks rolls over into the
// next month, as the calendar arithmetic of Date does.
export function subtractTimeframe(from: Date, amount: number, unit: TimeUnit | string): Date {
  const date = new Date(from.getTime());
  if (unit === "days") date.setDate(date.getDate() - amount);
  else if (unit === "weeks") date.setDate(date.getDate() - 7 * amount);
  else if (unit === "months") date.setMonth(date.getMonth() - amount);
  else if (unit === "years") date.setFullYear(date.getFullYear() - amount);
  return date;
}

export const retentionCutoff = (settings: NewsFeedSettings, now: Date) =>
  subtractTimeframe(now, settings.retentionAmount, settings.retentionUnit).toISOString();

const sourceKey = (url: string) => url.trim().replace(/\/$/, "").toLowerCase();

export async function fetchNewsFeedSource(
  source: NewsFeedSource,
  dependencies: Pick<NewsFeedDependencies, "fetchFeed" | "now"> = defaultDependencies,
): Promise<NewsFeedSourceResult<FeedItem>> {
  const fetchedAt = dependencies.now().toISOString();
  const base = { sourceId: source.id, sourceUrl: source.url, fetchedAt };
  try {
    const parsed = parseFeedDocument(await dependencies.fetchFeed(source.url), source.url, source.title);
    return {
      ...base,
      sourceTitle: parsed.title,
      siteUrl: parsed.siteUrl,
      description: parsed.description,
      articles: parsed.articles,
      articleCount: parsed.articles.length,
      error: null,
    };
  } catch (error) {
    const message = error instanceof Error && knownFailures.has(error.message) ? error.message : feedNotLoaded;
    return {
      ...base,
      sourceTitle: source.title?.trim() || hostLabel(source.url),
      siteUrl: null,
      description: null,
      articles: [],
      articleCount: 0,
      error: message,
    };
  }
}

function newestUnique(results: NewsFeedSourceResult<FeedItem>[]): FeedItem[] {
  const seen = new Set<string>();
  const unique = results
    .flatMap((result) => result.articles)
    .filter((article) => {
      const key = JSON.stringify([article.link, article.title]);
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    });
  const time = (article: FeedItem) => (article.publishedAt ? Date.parse(article.publishedAt) : 0);
  // Array.prototype.sort is stable, so equal times keep source order.
  return unique.sort((a, b) => time(b) - time(a)).slice(0, maxArticlesPerRefresh);
}

export async function fetchProjectNewsFeed(
  projectId: string,
  sources: readonly NewsFeedSource[],
  dependencies: NewsFeedDependencies = defaultDependencies,
): Promise<NewsFeedRefreshResult> {
  const { repository } = dependencies;
  const started = dependencies.now();
  const settingsRead = dependencies.readSettings();
  // The rows retained so far are read while the feeds are fetched; the rows
  // the refresh leaves follow from them and what it stores.
  const [settings, before, results] = await Promise.all([
    settingsRead,
    settingsRead.then((read) => repository.listRetainedByProject(projectId, retentionCutoff(read, started))),
    Promise.all(sources.map((source) => fetchNewsFeedSource(source, dependencies))),
  ]);
  const kept = newestUnique(results);
  const now = dependencies.now();
  const fetchedAt = now.toISOString();
  const cutoff = retentionCutoff(settings, now);
  await repository.storeRefreshedArticles(projectId, kept, fetchedAt, cutoff);
  const current = new Set(sources.map((source) => sourceKey(source.url)));
  const articles = retainedAfterRefresh(before, kept, fetchedAt, cutoff).filter((article) =>
    current.has(sourceKey(article.feedUrl)),
  );
  return {
    feeds: results.map((result) => {
      const own = articles.filter((article) => article.feedUrl === result.sourceUrl);
      return { ...result, articles: own, articleCount: own.length };
    }),
    articles,
    fetchedAt,
    successfulFeedCount: results.filter((result) => result.error === null).length,
    failedFeedCount: results.filter((result) => result.error !== null).length,
  };
}

export async function listProjectNewsArticles(
  projectId: string,
  dependencies: Pick<NewsFeedDependencies, "repository" | "readSettings" | "now"> = defaultDependencies,
): Promise<NewsArticle[]> {
  const settings = await dependencies.readSettings();
  return dependencies.repository.listRetainedByProject(projectId, retentionCutoff(settings, dependencies.now()));
}
