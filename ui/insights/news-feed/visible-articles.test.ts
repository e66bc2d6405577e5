import { describe, expect, it } from "vitest";
import type { NewsArticle } from "../../data";
import { visibleArticles, type ArticleFilter } from "./visible-articles";

const at = (y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) =>
  new Date(y, m - 1, d, h, min, s, ms).toISOString();
const article = (id: string, publishedAt: string | null, extra: Partial<NewsArticle> = {}): NewsArticle => ({
  id,
  title: id,
  link: `https://x.example/${id}`,
  publishedAt,
  summary: "",
  author: null,
  feedTitle: "Feed",
  feedUrl: "https://feed.example/rss",
  firstFetchedAt: "",
  lastSeenAt: "",
  ...extra,
});
const source = { id: "s", url: "https://feed.example/rss", addedAt: "t" };
const filter = (overrides: Partial<ArticleFilter> = {}): ArticleFilter => ({
  sources: [source],
  selectedSourceIds: ["s"],
  search: "",
  keywordFilters: [],
  timeframe: {
    timeframeMode: "relative",
    timeframeAmount: 1,
    timeframeUnit: "weeks",
    customStartDate: null,
    customEndDate: null,
  },
  ...overrides,
});
const ids = (articles: NewsArticle[]) => articles.map((entry) => entry.id);

describe("visibleArticles", () => {
  it("swaps a reversed custom range and covers both whole days", () => {
    const articles = [
      article("before", at(2024, 2, 29, 23, 59, 59, 999)),
      article("first", at(2024, 3, 1)),
      article("last", at(2024, 3, 10, 23, 59, 59, 999)),
      article("after", at(2024, 3, 11)),
      article("undated", null),
    ];
    const custom = {
      timeframeMode: "custom" as const,
      timeframeAmount: 1,
      timeframeUnit: "weeks" as const,
      customStartDate: "2024-03-10",
      customEndDate: "2024-03-01",
    };
    expect(ids(visibleArticles(articles, filter({ timeframe: custom })))).toEqual(["first", "last", "undated"]);
  });

  it("keeps undated articles under a relative timeframe", () => {
    const now = new Date(2024, 5, 15, 12);
    const articles = [
      article("old", at(2024, 6, 1)),
      article("new", at(2024, 6, 14)),
      article("undated", "not a date"),
    ];
    expect(ids(visibleArticles(articles, filter(), now))).toEqual(["new", "undated"]);
  });

  it.each([
    ["either of two keywords", { keywordFilters: ["Solar", "wind"] }, ["solar", "wind"]],
    ["the search over author and feed address", { search: "  ANN " }, ["hydro"]],
    [
      "a source selected by a differently written address",
      { sources: [{ ...source, url: "HTTPS://FEED.example/rss/" }] },
      ["solar", "wind", "hydro"],
    ],
    ["no source selected", { selectedSourceIds: [] }, []],
    ["a project without sources", { sources: [], selectedSourceIds: [] }, ["solar", "wind", "hydro", "other"]],
  ])("filters by %s", (_, overrides, expected) => {
    const now = new Date();
    const articles = [
      article("solar", now.toISOString(), { summary: "New SOLAR farm" }),
      article("wind", now.toISOString(), { title: "Wind power" }),
      article("hydro", now.toISOString(), { author: "Ann" }),
      article("other", now.toISOString(), { feedUrl: "https://other.example/rss" }),
    ];
    expect(ids(visibleArticles(articles, filter(overrides), now))).toEqual(expected);
  });
});
