import { beforeEach, describe, expect, it } from "vitest";
import { resetAppStore, useAppStore } from "./app-store";
import type { EditorTab } from "./app-store-types";

const tab = (id: string, extra: Partial<EditorTab> = {}): EditorTab => ({
  id,
  type: "project",
  title: id,
  path: `/${id}`,
  ...extra,
});
const state = () => useAppStore.getState();
const ids = () => state().editorTabs.map((entry) => entry.id);

function seedTabs(list: EditorTab[], activeId: string | null) {
  useAppStore.setState({ editorTabs: list, activeEditorTabId: activeId });
}

beforeEach(() => resetAppStore());

describe("editor tabs", () => {
  it("leaves the strip untouched when the active tab is upserted with identical fields", () => {
    seedTabs([tab("a"), tab("b")], "b");
    const before = state();
    state().upsertEditorTab(tab("b"));
    expect(state()).toBe(before);
  });

  it("moves an inactive tab upserted with identical fields to the front and activates it", () => {
    seedTabs([tab("a"), tab("b"), tab("c")], "a");
    state().upsertEditorTab(tab("c"));
    expect(ids()).toEqual(["c", "a", "b"]);
    expect(state().activeEditorTabId).toBe("c");
  });

  it("keeps stored fields the upsert does not give and takes the ones it gives", () => {
    seedTabs([tab("p", { projectIcon: "rocket", title: "Old" })], "p");
    state().upsertEditorTab(tab("p", { title: "New" }));
    expect(state().editorTabs[0]).toMatchObject({ title: "New", projectIcon: "rocket" });
  });

  it.each([
    ["no home tab", [tab("a"), tab("b")], ["tavorin-tour", "a", "b"]],
    ["home tab at index 2", [tab("a"), tab("b"), tab("home"), tab("c")], ["a", "b", "home", "tavorin-tour", "c"]],
  ])("places a new tour tab right after home (%s)", (_name, list, expected) => {
    seedTabs(list, "a");
    state().upsertEditorTab(tab("tavorin-tour", { type: "tour" }));
    expect(ids()).toEqual(expected);
    expect(state().activeEditorTabId).toBe("tavorin-tour");
  });

  it("keeps an existing tour tab in its place", () => {
    seedTabs([tab("a"), tab("tavorin-tour", { type: "tour" }), tab("b")], "a");
    state().upsertEditorTab(tab("tavorin-tour", { type: "tour", title: "Tour" }));
    expect(ids()).toEqual(["a", "tavorin-tour", "b"]);
  });

  it.each([
    ["onto itself", "b", "b", ["a", "b", "c", "d"]],
    ["with an unknown dragged id", "x", "b", ["a", "b", "c", "d"]],
    ["with an unknown target id", "a", "x", ["a", "b", "c", "d"]],
    ["rightwards, after the target", "a", "c", ["b", "c", "a", "d"]],
    ["leftwards, before the target", "d", "b", ["a", "d", "b", "c"]],
  ])("reorders %s", (_name, dragged, target, expected) => {
    seedTabs(
      ["a", "b", "c", "d"].map((id) => tab(id)),
      "a",
    );
    const before = state().editorTabs;
    state().reorderEditorTabs(dragged, target);
    expect(ids()).toEqual(expected);
    if (expected.join() === "a,b,c,d") expect(state().editorTabs).toBe(before);
  });

  it("drops a removed tab's scroll positions and resets the home page state with the home tab", () => {
    seedTabs([tab("home", { type: "home" }), tab("a")], "home");
    useAppStore.setState({
      workspaceScrollTopByTabId: { home: 40, a: 10 },
      assistantTabScrollTopById: { home: 5 },
      homeTabState: {
        highlightCarouselIndex: 3,
        highlightCarouselManuallyPaused: true,
        dismissedNeedsAttentionProjectIds: ["p"],
      },
    });
    state().removeEditorTab("home");
    expect(ids()).toEqual(["a"]);
    expect(state().activeEditorTabId).toBeNull();
    expect(state().workspaceScrollTopByTabId).toEqual({ a: 10 });
    expect(state().assistantTabScrollTopById).toEqual({});
    expect(state().homeTabState).toEqual({
      highlightCarouselIndex: 0,
      highlightCarouselManuallyPaused: false,
      dismissedNeedsAttentionProjectIds: [],
    });
  });

  it("renames only the overview tabs of the project", () => {
    seedTabs(
      [
        tab("o", { projectId: "p", section: "overview", title: "Old" }),
        tab("k", { projectId: "p", section: "knowledge", title: "Knowledge Base" }),
        tab("q", { projectId: "q", section: "overview", title: "Old" }),
      ],
      "o",
    );
    state().refreshEditorTabsForProject("p", "New");
    expect(state().editorTabs.map((entry) => entry.title)).toEqual(["New", "Knowledge Base", "Old"]);
    const before = state();
    state().refreshEditorTabsForProject("p", "New");
    expect(state()).toBe(before);
  });
});

describe("setters", () => {
  const nothing = () => {};
  it.each([
    ["setActiveView to the current view", nothing, () => state().setActiveView("home")],
    ["setThemeMode to the current mode", nothing, () => state().setThemeMode("system")],
    ["setActiveProjectId to null", nothing, () => state().setActiveProjectId(null)],
    [
      "setSelectedPlanningFrameworkId with null for a project without entry",
      nothing,
      () => state().setSelectedPlanningFrameworkId("p", null),
    ],
    [
      "setHomeTabState with the current values",
      nothing,
      () => state().setHomeTabState({ dismissedNeedsAttentionProjectIds: [] }),
    ],
    ["resetHomeTabState at the defaults", nothing, () => state().resetHomeTabState()],
    ["clearAllContextPanelNotifications with no cards", nothing, () => state().clearAllContextPanelNotifications([])],
    [
      "setWorkspaceScrollTop with the stored position",
      () => state().setWorkspaceScrollTop("a", 3),
      () => state().setWorkspaceScrollTop("a", 3),
    ],
    [
      "dismissContextPanelNotification with the stored signature",
      () => state().dismissContextPanelNotification({ id: "c", signature: "s" }),
      () => state().dismissContextPanelNotification({ id: "c", signature: "s" }),
    ],
  ])("%s leaves the state untouched", (_name, prepare, change) => {
    prepare();
    const before = state();
    change();
    expect(state()).toBe(before);
  });

  it.each([
    ["system", "dark"],
    ["light", "dark"],
    ["dark", "light"],
  ] as const)("toggleThemeMode turns %s into %s whatever the system theme is", (from, to) => {
    state().setThemeMode(from);
    state().toggleThemeMode();
    expect(state().themeMode).toBe(to);
  });

  it("gives two requests for the same mini-chat prompt two ids and opens the panel both times", () => {
    state().requestMiniChatPrompt("Summarise");
    state().setMiniChatPanelOpen(false);
    state().requestMiniChatPrompt("Summarise");
    expect(state()).toMatchObject({
      miniChatPromptRequestId: 2,
      miniChatPromptDraft: "Summarise",
      miniChatPanelOpen: true,
    });
  });

  it("numbers every section wizard launch, also a repeated one", () => {
    state().openSectionWizard("p", "knowledge");
    state().openSectionWizard("p", "knowledge");
    expect(state().sectionWizardLaunch).toEqual({ id: 2, projectId: "p", section: "knowledge" });
  });

  it("deletes a project's framework entry for an empty id", () => {
    state().setSelectedPlanningFrameworkId("p", "f1");
    state().setSelectedPlanningFrameworkId("p", "");
    expect(state().selectedPlanningFrameworkIds).toEqual({});
  });

  it("keeps a trends snapshot for the same request and replaces it for another", () => {
    const snapshot = {
      keyword: "ai",
      geo: "DE",
      requestedAt: "t1",
      timeframeAmount: 3,
      timeframeUnit: "months",
      points: [1],
    };
    state().setLatestTrendsSnapshot("p", snapshot);
    const before = state();
    state().setLatestTrendsSnapshot("p", { ...snapshot, points: [2] });
    expect(state()).toBe(before);
    state().setLatestTrendsSnapshot("p", { ...snapshot, geo: "FR" });
    expect(state().latestTrendsSnapshotByProjectId.p?.geo).toBe("FR");
  });
});
