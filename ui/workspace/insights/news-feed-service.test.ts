// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { NewsArticle } from "../../data";
import { fetchNewsFeedSource, fetchProjectNewsFeed, feedNotLoaded, subtractTimeframe } from "./news-feed-service";
import { feedNotSupported } from "./feed-document";

const local = (y: number, m: number, d: number, h = 9) => new Date(y, m - 1, d, h, 30);

describe("news feed service", () => {
  it.each([
    ["1 month from 31 March", local(2023, 3, 31), 1, "months", local(2023, 3, 3)],
    ["1 month from 31 March in a leap year", local(2024, 3, 31), 1, "months", local(2024, 3, 2)],
    ["1 year from 29 February", local(2024, 2, 29), 1, "years", local(2023, 3, 1)],
    ["2 weeks", local(2024, 1, 10), 2, "weeks", local(2023, 12, 27)],
    ["3 days", local(2024, 1, 2), 3, "days", local(2023, 12, 30)],
  ])("subtracts %s at the same local time", (_, from, amount, unit, expected) => {
    expect(subtractTimeframe(from, amount, unit)).toEqual(expected);
  });

  it.each([
    ["a rejected command", () => Promise.reject(new Error("Feed URL is not allowed")), feedNotLoaded],
    ["a page that is no feed", () => Promise.resolve("<html/>"), feedNotSupported],
  ])("turns %s into the source's error and its own name", async (_, fetchFeed, error) => {
    const result = await fetchNewsFeedSource(
      { id: "f", url: "https://www.blocked.example/rss", addedAt: "t" },
      { fetchFeed, now: () => new Date(0) },
    );
    expect(result).toMatchObject({
      sourceTitle: "blocked.example",
      error,
      articles: [],
      articleCount: 0,
      fetchedAt: new Date(0).toISOString(),
    });
  });

  it("keeps the newest 36 of all sources, undated last, and answers only rows of current sources", async () => {
    const documents: Record<string, string> = {
      "https://a.example/feed": `<rss><channel><title>A</title>${Array.from(
        { length: 12 },
        (_, i) =>
          `<item><title>A${i}</title><link>https://a.example/${i}</link>${i === 0 ? "" : `<pubDate>2024-01-${String(i + 1).padStart(2, "0")}T00:00:00Z</pubDate>`}</item>`,
      ).join("")}</channel></rss>`,
    };
    for (const name of ["b", "c", "d"]) {
      documents[`https://${name}.example/feed`] = `<rss><channel><title>${name}</title>${Array.from(
        { length: 12 },
        (_, i) =>
          `<item><title>${name}${i}</title><link>https://${name}.example/${i}</link><pubDate>2024-02-${String(i + 1).padStart(2, "0")}T00:00:00Z</pubDate></item>`,
      ).join("")}</channel></rss>`;
    }
    let stored: { articles: readonly { id: string; feedUrl: string; publishedAt?: string | null }[] } = {
      articles: [],
    };
    const sources = Object.keys(documents).map((url, i) => ({ id: `s${i}`, url, addedAt: "t" }));
    const result = await fetchProjectNewsFeed("p", sources, {
      fetchFeed: async (url) => documents[url]!,
      readSettings: async () => ({ retentionAmount: 2, retentionUnit: "weeks" }),
      now: () => new Date("2024-03-01T00:00:00Z"),
      repository: {
        storeRefreshedArticles: async (_, articles) => {
          stored = { articles };
        },
        listRetainedByProject: async () => [
          {
            id: "gone",
            title: "Gone",
            link: "https://removed.example/1",
            publishedAt: null,
            summary: "",
            author: null,
            feedTitle: "Removed",
            feedUrl: "https://removed.example/feed",
            firstFetchedAt: "2024-02-28T00:00:00.000Z",
            lastSeenAt: "2024-02-28T00:00:00.000Z",
          } satisfies NewsArticle,
        ],
      },
    });
    expect(stored.articles).toHaveLength(36);
    expect(stored.articles.some((article) => article.id.includes("a.example/0"))).toBe(false);
    expect(result.articles.map((article) => article.id)).not.toContain("gone");
    expect(result.feeds.map((feed) => feed.articleCount)).toEqual([0, 12, 12, 12]);
  });
});
