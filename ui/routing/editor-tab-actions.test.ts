import { beforeEach, describe, expect, it, vi } from "vitest";
import { resetAppStore, useAppStore } from "../stores/app-store";
import type { EditorTab } from "../stores";
import { activateEditorTab, closeEditorTab } from "./editor-tab-actions";

const tab = (id: string): EditorTab => ({ id, type: "assistant", title: id, path: `/assistant/${id}` });
const state = () => useAppStore.getState();

beforeEach(() => resetAppStore());

describe("closing a tab", () => {
  it.each([
    ["the active third of five", ["a", "b", "c", "d", "e"], "c", "c", ["/assistant/b"], "b"],
    ["the active first", ["a", "b", "c"], "a", "a", ["/assistant/b"], "b"],
    ["an inactive tab", ["a", "b", "c"], "a", "b", [], "a"],
    ["the only tab", ["a"], "a", "a", ["/home"], null],
  ])("%s", (_name, list, active, closed, navigations, activeAfter) => {
    useAppStore.setState({ editorTabs: list.map((id) => tab(id)), activeEditorTabId: active });
    const navigate = vi.fn();
    closeEditorTab(closed, navigate);
    expect(navigate.mock.calls.map(([to]) => to)).toEqual(navigations);
    expect(state().editorTabs.map((entry) => entry.id)).toEqual(list.filter((id) => id !== closed));
    expect(state().activeEditorTabId).toBe(activeAfter);
  });
});

describe("activating a tab", () => {
  it.each<[string, EditorTab, string, Record<string, string> | undefined, object]>([
    [
      "a project overview",
      {
        id: "project:p1:overview",
        type: "project",
        title: "Apollo",
        path: "/projects/p1",
        projectId: "p1",
        section: "overview",
      },
      "/projects/p1",
      undefined,
      {},
    ],
    [
      "an insight panel",
      {
        id: "project:p1:insights:trends",
        type: "project",
        title: "Trends",
        path: "/projects/p1/insights/trends",
        projectId: "p1",
        section: "insights",
        insightPanel: "trends",
      },
      "/projects/p1/insights/trends",
      undefined,
      {},
    ],
    [
      "a knowledge note",
      {
        id: "n",
        type: "project",
        title: "a.md",
        path: "/projects/p1/knowledge/note/n1",
        projectId: "p1",
        section: "knowledge",
      },
      "/projects/p1/knowledge/note/n1",
      undefined,
      {},
    ],
    [
      "a framework",
      { id: "framework:p1:f1", type: "framework", title: "SCQA", path: "/projects/p1/planning/f1", projectId: "p1" },
      "/projects/p1/planning/f1",
      undefined,
      { selectedPlanningFrameworkIds: { p1: "f1" } },
    ],
    [
      "an article",
      {
        id: "art",
        type: "news_article",
        title: "Q3",
        path: "/projects/p1/news/article/q3-1",
        projectId: "p1",
        newsArticleUrl: "https://e.com/",
        newsArticleFeedTitle: "Feed",
      },
      "/projects/p1/news/article/q3-1",
      { title: "Q3", url: "https://e.com/", feedTitle: "Feed" },
      {},
    ],
    [
      "the insights hub",
      { id: "insights:focus:p2", type: "insights", title: "Zivezed", path: "/insights?projectId=p2" },
      "/insights",
      { projectId: "p2" },
      {},
    ],
    [
      "an assistant thread",
      { id: "assistant:t1", type: "assistant", title: "Chat", path: "/assistant/t1" },
      "/assistant/t1",
      undefined,
      {},
    ],
    [
      "the tour",
      { id: "tavorin-tour", type: "tour", title: "Tour", path: "/tavorin-tour" },
      "/tavorin-tour",
      undefined,
      {},
    ],
    [
      "the settings",
      { id: "settings", type: "settings", title: "Settings", path: "/settings?category=x" },
      "/settings",
      undefined,
      {},
    ],
    ["the home tab", { id: "home", type: "home", title: "Home", path: "/home" }, "/home", undefined, {}],
  ])("%s goes to its page", (_name, target, to, search, expected) => {
    useAppStore.setState({ activeProjectId: "other", activeView: "search" });
    const navigate = vi.fn();
    activateEditorTab(target, navigate);
    expect(navigate.mock.calls).toEqual([search ? [to, search] : [to]]);
    expect(state().activeEditorTabId).toBe(target.id);
    expect(state()).toMatchObject(expected);
  });

  it("does nothing but highlight a framework tab whose path lacks its id", () => {
    const navigate = vi.fn();
    activateEditorTab(
      { id: "framework:p1:", type: "framework", title: "F", path: "/projects/p1/planning", projectId: "p1" },
      navigate,
    );
    expect(navigate).not.toHaveBeenCalled();
    expect(state().activeEditorTabId).toBe("framework:p1:");
  });
});
