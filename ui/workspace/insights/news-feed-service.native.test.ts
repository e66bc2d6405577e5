// @vitest-environment jsdom
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  atomDocument,
  rdfDocument,
  rssDocument,
  startFakeFeedServer,
  type FakeFeedServer,
} from "../../../testing/node/fake-feed-server.js";
import { newsArticleRepository, projectService, settingsService } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import {
  createNewsFeedSource,
  readFeeds,
  readPreferences,
  updateNewsFeed,
  writeFeeds,
  writePreferences,
} from "./news-feed-metadata";
import { fetchProjectNewsFeed, feedNotLoaded, listProjectNewsArticles } from "./news-feed-service";

const day = 86_400_000;
const items = (prefix: string, count: number, start = Date.now()) =>
  Array.from({ length: count }, (_, i) => ({
    title: `${prefix} story ${i}`,
    link: `https://${prefix}.example/${i}`,
    date: new Date(start - i * 3_600_000).toISOString(),
  }));

describe("the news feed service over the native core", () => {
  const options = { env: {} as Record<string, string> };
  let feeds: FakeFeedServer;
  beforeAll(async () => {
    feeds = await startFakeFeedServer();
    options.env.TAVORIN_FETCH_ADMITTED_PEERS = feeds.peer;
  });
  afterAll(() => feeds.close());
  useNativeWorkspace(options);

  async function sources() {
    const shared = { title: "Shared story", link: "https://shared.example/1", date: new Date().toISOString() };
    return {
      rss: createNewsFeedSource(feeds.serve("/rss.xml", rssDocument("RSS Daily", [shared, ...items("rss", 14)]))),
      rdf: createNewsFeedSource(feeds.serve("/rdf.xml", rdfDocument("RDF Weekly", items("rdf", 14)))),
      atom: createNewsFeedSource(feeds.serve("/atom.xml", atomDocument("Atom Times", [shared, ...items("atom", 14)]))),
      post: createNewsFeedSource(
        feeds.serve("/post.xml", rssDocument("Evening Post", items("post", 12, Date.now() - 86_400_000))),
      ),
      missing: createNewsFeedSource(`${feeds.baseUrl}/gone.xml`, "Gone"),
    };
  }

  it("refreshes RSS, RDF and Atom sources into at most 36 unique rows, keeping a failed source's error", async () => {
    const { id: projectId } = await projectService.createProject({ name: "Feeds" });
    const { rss, rdf, atom, post, missing } = await sources();
    // Four sources give 12 items each, one of them twice: 47 unique, of which the newest 36 are kept.
    const result = await fetchProjectNewsFeed(projectId, [rss, rdf, atom, post, missing]);
    expect(result).toMatchObject({ successfulFeedCount: 4, failedFeedCount: 1 });
    expect(result.feeds.map((feed) => [feed.sourceTitle, feed.error])).toEqual([
      ["RSS Daily", null],
      ["RDF Weekly", null],
      ["Atom Times", null],
      ["Evening Post", null],
      ["Gone", feedNotLoaded],
    ]);
    expect(result.feeds[3]!.articleCount).toBe(1);
    expect(result.articles).toHaveLength(36);
    expect(new Set(result.articles.map((article) => article.link)).size).toBe(36);
    expect(
      result.articles.filter((article) => article.title === "Shared story").map((article) => article.feedUrl),
    ).toEqual([rss.url]);
    expect(result.feeds.reduce((sum, feed) => sum + feed.articleCount, 0)).toBe(36);
    expect(await listProjectNewsArticles(projectId)).toHaveLength(36);
  });

  it("keeps the first sighting across refreshes, hides a removed source and prunes what retention lets go", async () => {
    const { id: projectId } = await projectService.createProject({ name: "Retention" });
    const { rss, rdf } = await sources();
    const first = await fetchProjectNewsFeed(projectId, [rss, rdf]);
    await new Promise((resolve) => setTimeout(resolve, 10));
    const second = await fetchProjectNewsFeed(projectId, [rss, rdf]);
    const byId = new Map(first.articles.map((article) => [article.id, article]));
    for (const article of second.articles) {
      expect(article.firstFetchedAt).toBe(byId.get(article.id)?.firstFetchedAt);
      expect(article.lastSeenAt).toBe(second.fetchedAt);
    }

    const onlyRss = await fetchProjectNewsFeed(projectId, [
      { ...rss, url: `${rss.url.toUpperCase().replace("HTTP", "http")}/` },
    ]);
    expect(onlyRss.articles.length).toBeGreaterThan(0);
    expect(onlyRss.articles.every((article) => article.feedUrl === rss.url)).toBe(true);

    await settingsService.updateNewsFeedSettings({ retentionAmount: 1, retentionUnit: "days" });
    await newsArticleRepository.upsertRetainedArticles(
      projectId,
      [
        {
          id: "old",
          title: "Old story",
          link: "https://rss.example/old",
          summary: "",
          feedTitle: "RSS Daily",
          feedUrl: rss.url,
        },
      ],
      new Date(Date.now() - 2 * day).toISOString(),
    );
    await fetchProjectNewsFeed(projectId, [rss]);
    const retained = await newsArticleRepository.listRetainedByProject(projectId, "");
    expect(retained.map((article) => article.id)).not.toContain("old");
  });

  it("stores nothing for a project without sources", async () => {
    const { id: projectId } = await projectService.createProject({ name: "Empty" });
    expect(await fetchProjectNewsFeed(projectId, [])).toMatchObject({
      articles: [],
      feeds: [],
      successfulFeedCount: 0,
    });
    expect(await newsArticleRepository.listRetainedByProject(projectId, "")).toEqual([]);
  });

  it("lands three overlapping metadata writes on a real project", async () => {
    const project = await projectService.createProject({ name: "Writes", metadata: { keep: "me" } });
    const source = createNewsFeedSource("https://writes.example/feed");
    await Promise.all([
      writeFeeds(project.id, [source]),
      writePreferences(project.id, { ...readPreferences(project), savedKeywords: ["solar"], timeframeUnit: "months" }),
      updateNewsFeed(project.id, (newsFeed) => ({
        ...newsFeed,
        savedKeywords: [...((newsFeed.savedKeywords as string[]) ?? []), "Wind"],
      })),
    ]);
    const stored = await projectService.getProject(project.id);
    expect(stored?.metadata.keep).toBe("me");
    expect(readFeeds(stored)).toEqual([source]);
    expect(readPreferences(stored)).toMatchObject({ savedKeywords: ["solar", "Wind"], timeframeUnit: "months" });
  });
});
