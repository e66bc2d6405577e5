import { describe, expect, it } from "vitest";
import {
  newsArticleRouteId,
  normalizeNewsArticleSearch,
  normalizeProjectSection,
  projectIdFromSearch,
  projectSectionHistoryTitle,
} from "./route-params";

describe("route parameters", () => {
  it.each([
    [{ id: "a1", title: "Q3 Results: Up 20%!", link: "https://news.example/q3" }, "q3-results-up-20-578ne"],
    [{ id: "é", title: "?!…", link: "😀" }, "article-1yiecgt"],
    [{ id: "x", title: "A".repeat(60), link: "" }, `${"a".repeat(48)}-`],
  ])("makes the article id of %j", (article, expected) => {
    const id = newsArticleRouteId(article);
    if (expected.endsWith("-")) expect(id.startsWith(expected)).toBe(true);
    else expect(id).toBe(expected);
  });

  it.each([
    ["overview", "planning"],
    ["knowledge", "knowledge"],
    ["actions", "actions"],
    ["insights", "insights"],
    ["news", "planning"],
    [undefined, "planning"],
  ])("shows the section %j as %j", (section, expected) => {
    expect(normalizeProjectSection(section)).toBe(expected);
  });

  it.each([
    ["planning", "Strategy workspace"],
    ["knowledge", "Knowledge Base workspace"],
    ["actions", "Artifacts workspace"],
    ["insights", "Insights workspace"],
  ])("titles the history of %s as %j", (section, title) => {
    expect(projectSectionHistoryTitle(section)).toBe(title);
  });

  it.each([
    [
      { url: " https://Example.com/a b ", title: "  ", feedTitle: " Feed ", publishedAt: " not a date " },
      { url: "https://example.com/a%20b", title: undefined, feedTitle: "Feed", publishedAt: "not a date" },
    ],
    [{ url: "not a url" }, { url: "" }],
    [{ url: "file:///etc/passwd" }, { url: "" }],
    [
      { url: 42, title: 7 },
      { url: "", title: undefined },
    ],
  ])("normalises the article search %j", (search, expected) => {
    expect(normalizeNewsArticleSearch(search)).toMatchObject(expected);
  });

  it.each([
    ["?projectId=p1", "p1"],
    ["projectId=%20p1%20", "p1"],
    ["?projectId=%20%20", undefined],
    ["", undefined],
  ])("reads the hub's project from %j", (query, expected) => {
    expect(projectIdFromSearch(query)).toBe(expected);
  });
});
