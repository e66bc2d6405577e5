// Which retained articles the panel shows: those of the selected sources that
// match the search, any one of the chosen keywords, and the timeframe. An
// article without a date passes every timeframe.
import type { NewsArticle } from "../../data";
import {
  normalizeFeedUrl,
  type NewsFeedPreferences,
  type NewsFeedSource,
} from "../../workspace/insights/news-feed-metadata";
import { subtractTimeframe } from "../../workspace/insights/news-feed-service";

export interface ArticleFilter {
  sources: readonly NewsFeedSource[];
  selectedSourceIds: readonly string[];
  search: string;
  keywordFilters: readonly string[];
  timeframe: Pick<
    NewsFeedPreferences,
    "timeframeMode" | "timeframeAmount" | "timeframeUnit" | "customStartDate" | "customEndDate"
  >;
}

export const feedKey = (url: string) => normalizeFeedUrl(url).toLowerCase();

function localDay(date: string, endOfDay: boolean): number {
  const [year, month, day] = date.split("-").map(Number) as [number, number, number];
  return endOfDay
    ? new Date(year, month - 1, day, 23, 59, 59, 999).getTime()
    : new Date(year, month - 1, day).getTime();
}

export function timeframeRange(
  timeframe: ArticleFilter["timeframe"],
  now = new Date(),
): { start: number | null; end: number | null } {
  if (timeframe.timeframeMode !== "custom") {
    return { start: subtractTimeframe(now, timeframe.timeframeAmount, timeframe.timeframeUnit).getTime(), end: null };
  }
  let [from, to] = [timeframe.customStartDate, timeframe.customEndDate];
  if (from && to && from > to) [from, to] = [to, from];
  return { start: from ? localDay(from, false) : null, end: to ? localDay(to, true) : null };
}

export const searchableText = (article: NewsArticle) =>
  [article.title, article.summary, article.author ?? "", article.feedTitle, article.feedUrl].join(" ").toLowerCase();

export function visibleArticles(
  articles: readonly NewsArticle[],
  filter: ArticleFilter,
  now = new Date(),
): NewsArticle[] {
  const selected = new Set(
    filter.sources
      .filter((source) => filter.selectedSourceIds.includes(source.id))
      .map((source) => feedKey(source.url)),
  );
  const search = filter.search.trim().toLowerCase();
  const keywords = filter.keywordFilters.map((keyword) => keyword.toLowerCase());
  const { start, end } = timeframeRange(filter.timeframe, now);
  return articles.filter((article) => {
    if (filter.sources.length > 0 && !selected.has(feedKey(article.feedUrl))) return false;
    const text = searchableText(article);
    if (search && !text.includes(search)) return false;
    if (keywords.length > 0 && !keywords.some((keyword) => text.includes(keyword))) return false;
    const published = article.publishedAt ? Date.parse(article.publishedAt) : Number.NaN;
    if (Number.isNaN(published)) return true;
    return (start === null || published >= start) && (end === null || published <= end);
  });
}
