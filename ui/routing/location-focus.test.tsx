// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import {
  RouterProvider,
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  useRouterState,
} from "@tanstack/react-router";
import { resetAppStore, useAppStore } from "../stores/app-store";
import { focusOfLocation, syncFocusFromRouter, type LocationFocus } from "./location-focus";

beforeEach(() => resetAppStore());

describe("the focus an address shows", () => {
  it.each<[string, string, string, LocationFocus]>([
    ["a project's overview", "/projects/p1", "", { projectId: "p1", section: "overview", view: "projects" }],
    [
      "a framework",
      "/projects/p1/planning/f1",
      "?action=generate",
      { projectId: "p1", section: "planning", view: "projects" },
    ],
    [
      "meeting notes",
      "/projects/p1/knowledge/meeting-notes/s1",
      "",
      { projectId: "p1", section: "knowledge", view: "projects" },
    ],
    ["an artifact", "/projects/p1/actions/a1", "", { projectId: "p1", section: "actions", view: "projects" }],
    [
      "an insight panel",
      "/projects/p1/insights/trends",
      "",
      { projectId: "p1", section: "insights", view: "projects" },
    ],
    [
      "a news article",
      "/projects/p1/news/article/q3-1",
      "?url=https%3A%2F%2Fe.com%2F",
      { projectId: "p1", section: "insights", view: "projects" },
    ],
    ["an unbuilt section", "/projects/p1/elsewhere", "", { projectId: "p1", section: "overview", view: "projects" }],
    [
      "the hub of one project",
      "/insights",
      "?projectId=%20p2%20",
      { projectId: "p2", section: "insights", view: "insights" },
    ],
    ["the hub of every project", "/insights", "", { projectId: null, section: "insights", view: "insights" }],
    ["an assistant thread", "/assistant/t1", "", { projectId: null, view: "assistant" }],
    ["history", "/history", "", { projectId: null, view: "history" }],
    ["the account", "/account", "?section=sync", { projectId: null, view: "home" }],
    ["the tour", "/tavorin-tour", "", { projectId: null, view: "home" }],
    ["the settings", "/settings", "?category=x", { projectId: null }],
  ])("%s", (_name, pathname, searchStr, focus) => {
    expect(focusOfLocation({ pathname, searchStr })).toEqual(focus);
  });
});

describe("the store's one writer", () => {
  it("sets the project before the new page renders and keeps the last section and view where the address names none", async () => {
    const root = createRootRoute();
    const drawn: [string, string | null][] = [];
    const page = () => {
      const pathname = useRouterState({ select: (state) => state.location.pathname });
      drawn.push([pathname, useAppStore.getState().activeProjectId]);
      return <p>{pathname}</p>;
    };
    const tree = root.addChildren(
      ["/projects/$projectId", "/assistant", "/settings"].map((path) =>
        createRoute({ getParentRoute: () => root, path, component: page }),
      ),
    );
    const router = createRouter({
      routeTree: tree,
      history: createMemoryHistory({ initialEntries: ["/projects/p1"] }),
    });
    const stop = syncFocusFromRouter(router);
    render(<RouterProvider router={router} />);
    await screen.findByText("/projects/p1");
    expect(useAppStore.getState()).toMatchObject({
      activeProjectId: "p1",
      activeProjectSection: "overview",
      activeView: "projects",
    });

    await act(() => router.navigate({ to: "/assistant" }));
    expect(useAppStore.getState()).toMatchObject({ activeProjectId: null, activeView: "assistant" });
    await act(() => router.navigate({ to: "/settings" }));
    expect(useAppStore.getState()).toMatchObject({
      activeProjectId: null,
      activeView: "assistant",
      activeProjectSection: "overview",
    });
    await act(() => router.navigate({ to: "/projects/$projectId", params: { projectId: "p2" } }));
    await screen.findByText("/projects/p2");
    expect(
      drawn.filter(([pathname, project]) => pathname.startsWith("/projects/") && project !== pathname.split("/")[2]),
    ).toEqual([]);
    stop();
    cleanup();
  });
});
