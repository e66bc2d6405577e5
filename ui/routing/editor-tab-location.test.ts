import { describe, expect, it } from "vitest";
import { buildEditorTabForLocation, noteFileTitle, type TabLocation } from "./editor-tab-location";

const at = (pathname: string, extra: Partial<TabLocation> = {}): TabLocation => ({
  pathname,
  searchStr: "",
  search: {},
  activeProjectId: null,
  ...extra,
});
const project = { name: "Apollo", icon: "rocket", color: "#f00" };

describe("the tab of an address", () => {
  it.each([
    ["/home", { id: "home", type: "home", title: "Home", path: "/home" }],
    ["/unknown/page", { id: "home", type: "home", title: "Home", path: "/home" }],
    ["/projects", { id: "home", type: "home", title: "Home", path: "/home" }],
    ["/search", { id: "search", type: "search", title: "Search" }],
    ["/history", { id: "history", type: "history", title: "History" }],
    ["/tavorin-tour", { id: "tavorin-tour", type: "tour", title: "Tavorin Tour" }],
    ["/assistant", { id: "assistant", type: "assistant", title: "Chat" }],
    ["/assistant/t1", { id: "assistant:t1", type: "assistant", title: "Chat", path: "/assistant/t1" }],
    ["/settings", { id: "settings", type: "settings", title: "Settings", path: "/settings" }],
    ["/about", { id: "about", type: "about", title: "About" }],
    ["/account", { id: "account", type: "account", title: "Account" }],
    [
      "/projects/p1",
      {
        id: "project:p1:overview",
        type: "project",
        title: "Apollo",
        section: "overview",
        projectIcon: "rocket",
        projectColor: "#f00",
      },
    ],
    ["/projects/p1/knowledge", { id: "project:p1:knowledge", title: "Knowledge Base", section: "knowledge" }],
    ["/projects/p1/actions", { id: "project:p1:actions", title: "Artifacts", section: "actions" }],
    ["/projects/p1/planning", { id: "project:p1:planning", title: "Strategy", section: "planning" }],
    ["/projects/p1/insights", { id: "project:p1:insights", title: "Insights", section: "insights" }],
    ["/projects/p1/news", { id: "project:p1:overview", title: "Apollo", section: "overview" }],
    [
      "/projects/p1/insights/trends",
      { id: "project:p1:insights:trends", title: "Trends & Analysis", insightPanel: "trends" },
    ],
    ["/projects/p1/insights/weather", { id: "project:p1:insights", title: "Insights" }],
    ["/projects/p1/planning/f1", { id: "framework:p1:f1", type: "framework", title: "Framework", section: "planning" }],
    ["/projects/p1/actions/a1", { id: "artifact:p1:a1", type: "artifact", title: "Artifact", section: "actions" }],
    [
      "/projects/p1/knowledge/document/d1",
      { id: "project:p1:knowledge:document:d1", title: "Apollo / Document", section: "knowledge" },
    ],
    ["/projects/p1/knowledge/note/n1", { id: "project:p1:knowledge:note:n1", title: "Untitled note.md" }],
    [
      "/projects/p1/knowledge/meeting-notes/m1",
      { id: "project:p1:knowledge:meeting-notes:m1", title: "Apollo / Meeting notes" },
    ],
  ])("%s", (pathname, expected) => {
    expect(buildEditorTabForLocation(at(pathname, { project }))).toMatchObject(expected);
  });

  it("names a document by the project until the document's name has loaded, under one id", () => {
    const loading = buildEditorTabForLocation(at("/projects/p1/knowledge/document/d1"));
    const named = buildEditorTabForLocation(
      at("/projects/p1/knowledge/document/d1", { project, titles: { document: "Brief.pdf" } }),
    );
    expect(loading.title).toBe("Project / Document");
    expect(named.title).toBe("Brief.pdf");
    expect(named.id).toBe(loading.id);
  });

  it("gives an article tab its parameters, keeping only an http(s) address", () => {
    const search = { title: "  Q3 up  ", url: "https://example.com/a b", feedTitle: "News", publishedAt: "yesterday" };
    expect(buildEditorTabForLocation(at("/projects/p1/news/article/q3-x", { search }))).toMatchObject({
      id: "project:p1:insights:news-feed:article:q3-x",
      type: "news_article",
      title: "Q3 up",
      newsArticleUrl: "https://example.com/a%20b",
      newsArticleFeedTitle: "News",
      newsArticlePublishedAt: "yesterday",
    });
    const unsafe = buildEditorTabForLocation(
      at("/projects/p1/news/article/x", { search: { url: "javascript:alert(1)" } }),
    );
    expect(unsafe).toMatchObject({ title: "Project / News article", newsArticleUrl: "" });
  });

  it.each([
    ["the query's project", "?projectId=%20p2%20", null, "insights:focus:p2", "p2"],
    ["the active project without a query", "", "p3", "insights:focus:p3", "p3"],
    ["no project at all", "?projectId=%20%20", null, "insights:focus:all", undefined],
  ])("names the insights hub by %s", (_name, searchStr, activeProjectId, id, projectId) => {
    const hub = buildEditorTabForLocation(at("/insights", { searchStr, activeProjectId }));
    expect(hub).toMatchObject({
      id,
      type: "insights",
      title: "Zivezed",
      path: `/insights${searchStr}`,
      section: "insights",
    });
    expect(hub.projectId).toBe(projectId);
  });

  it.each([
    ["  ", "Untitled note.md"],
    ["Plan", "Plan.md"],
    ["Plan.MD", "Plan.MD"],
    ["Plan.markdown", "Plan.markdown"],
    [" Plan.txt ", "Plan.txt.md"],
  ])("writes the note title %j as %j", (title, expected) => {
    expect(noteFileTitle(title)).toBe(expected);
  });
});
