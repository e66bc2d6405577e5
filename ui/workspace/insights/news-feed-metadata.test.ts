import { describe, expect, it } from "vitest";
import type { JsonObject, Project } from "../../data";
import {
  addFeed,
  addFeeds,
  normalizeFeedUrl,
  normalizePreferences,
  readFeeds,
  sameFeedUrl,
  updateNewsFeed,
  writeFeeds,
  writePreferences,
  type NewsFeedMetadataStore,
} from "./news-feed-metadata";

describe("news feed metadata", () => {
  it.each([
    ["  https://Example.com/feed/ ", "https://example.com/feed"],
    ["https://example.com", "https://example.com"],
    ["not a url ", "not a url"],
    ["   ", ""],
  ])("normalises the address %j", (input, output) => {
    expect(normalizeFeedUrl(input)).toBe(output);
  });

  it("treats a capitalised address with a trailing slash as the same feed", () => {
    expect(sameFeedUrl("HTTPS://EXAMPLE.COM/Feed/", "https://example.com/feed")).toBe(true);
  });

  it("drops malformed feed entries", () => {
    const project = {
      metadata: {
        newsFeed: {
          feeds: [
            { id: "a", url: "u", addedAt: "t", title: " T " },
            { id: "b", url: "u" },
            { id: "c", url: "u", addedAt: "t", title: 3 },
            "x",
          ],
        },
      },
    } as unknown as Project;
    expect(readFeeds(project)).toEqual([{ id: "a", url: "u", addedAt: "t", title: "T" }]);
  });

  it.each([
    ["nothing", undefined, {}],
    [
      "keywords collapsed and de-duplicated, filters only among them",
      {
        savedKeywords: ["  solar   power ", "Solar Power", "", "wind"],
        selectedKeywordFilters: ["WIND", "hydro"],
      },
      { savedKeywords: ["solar power", "wind"], selectedKeywordFilters: ["WIND"] },
    ],
    ["a keyword list with a non-text element", { savedKeywords: ["a", 1] }, { savedKeywords: [] }],
    [
      "amounts rounded and clamped",
      { timeframeAmount: 1500.4, timeframeUnit: "months", timeframeMode: "custom" },
      { timeframeAmount: 999, timeframeUnit: "months", timeframeMode: "custom" },
    ],
    [
      "a not-a-number amount and an unknown unit",
      { timeframeAmount: Number.NaN, timeframeUnit: "hours" },
      { timeframeAmount: 1, timeframeUnit: "weeks" },
    ],
    [
      "dates that do not exist",
      { customStartDate: "2023-02-29", customEndDate: "2024-02-29" },
      { customStartDate: null, customEndDate: "2024-02-29" },
    ],
    ["source ids trimmed and unique", { selectedSourceIds: [" a ", "a", "", 5] }, { selectedSourceIds: ["a"] }],
  ])("reads preferences from %s", (_, input, expected) => {
    expect(normalizePreferences(input)).toEqual({
      autoRefresh: false,
      savedKeywords: [],
      selectedKeywordFilters: [],
      selectedSourceIds: [],
      timeframeMode: "relative",
      timeframeAmount: 1,
      timeframeUnit: "weeks",
      customStartDate: null,
      customEndDate: null,
      ...expected,
    });
  });

  it("lands overlapping writes one after another, each over the latest project and keeping other keys", async () => {
    let metadata: JsonObject = { other: 1, newsFeed: { extra: true } };
    const store: NewsFeedMetadataStore = {
      getProject: async () => ({ id: "p", metadata }) as unknown as Project,
      updateProject: async (_, patch) => {
        await new Promise((resolve) => setTimeout(resolve, 5));
        metadata = patch.metadata;
        return { id: "p", metadata } as unknown as Project;
      },
    };
    const failing = updateNewsFeed(
      "p",
      () => {
        throw new Error("boom");
      },
      store,
    );
    await Promise.all([
      writeFeeds("p", [{ id: "f", url: "https://f.example", addedAt: "t" }], store),
      writePreferences("p", normalizePreferences({ savedKeywords: ["solar"] }), store),
      updateNewsFeed(
        "p",
        (newsFeed) => ({ ...newsFeed, savedKeywords: [...(newsFeed.savedKeywords as string[]), "wind"] }),
        store,
      ),
      failing.catch(() => undefined),
    ]);
    expect(metadata).toMatchObject({
      other: 1,
      newsFeed: { extra: true, feeds: [{ id: "f" }], savedKeywords: ["solar", "wind"] },
    });
  });

  it.each([
    ["joins an explicit selection", { selectedSourceIds: ["old"] }, ["old", "new"]],
    ["leaves an absent selection absent, so every feed stays selected", {}, undefined],
  ])("puts a new feed first and %s", async (_, selection, expected) => {
    let metadata: JsonObject = {
      newsFeed: { feeds: [{ id: "old", url: "https://old.example", addedAt: "t" }], ...selection },
    };
    const store: NewsFeedMetadataStore = {
      getProject: async () => ({ id: "p", metadata }) as unknown as Project,
      updateProject: async (_, patch) => ({ id: "p", metadata: (metadata = patch.metadata) }) as unknown as Project,
    };
    await addFeed("p", { id: "new", url: "https://new.example", addedAt: "t" }, store);
    const newsFeed = metadata.newsFeed as Record<string, unknown>;
    expect(readFeeds({ metadata } as Project).map((feed) => feed.id)).toEqual(["new", "old"]);
    expect(newsFeed.selectedSourceIds).toEqual(expected);
  });

  it("adds a wizard's feeds in its order before the existing ones, skipping repeats in any case and within the batch", async () => {
    let metadata: JsonObject = { newsFeed: { feeds: [{ id: "old", url: "https://old.example/rss", addedAt: "t" }] } };
    const store: NewsFeedMetadataStore = {
      getProject: async () => ({ id: "p", metadata }) as unknown as Project,
      updateProject: async (_, patch) => ({ id: "p", metadata: (metadata = patch.metadata) }) as unknown as Project,
    };
    const { added } = await addFeeds(
      "p",
      [
        { url: "https://b.example/feed", title: " B " },
        { url: "HTTPS://OLD.example/rss/" },
        { url: "  " },
        { url: "https://a.example/atom" },
        { url: "https://B.example/feed/" },
      ],
      store,
    );
    expect(added.map((source) => [source.url, source.title])).toEqual([
      ["https://b.example/feed", "B"],
      ["https://a.example/atom", undefined],
    ]);
    expect(readFeeds({ metadata } as Project).map((feed) => feed.url)).toEqual([
      "https://b.example/feed",
      "https://a.example/atom",
      "https://old.example/rss",
    ]);
  });
});
