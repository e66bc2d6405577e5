// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { uiPreferenceKeys } from "../stores";
import {
  readSidebarRecents,
  recentPageKey,
  recentSearchFor,
  withRecentPage,
  writeSidebarRecents,
  type SidebarRecentPage,
} from "./recents";

beforeEach(() => localStorage.clear());

const visit = (list: SidebarRecentPage[], path: string, searchStr = "", label = "x") => {
  const search = recentSearchFor(path, searchStr);
  return withRecentPage(list, search === undefined ? { path, label } : { path, label, search });
};

describe("the recents list", () => {
  it("keeps two entries for one article visited under two titles", () => {
    let list = visit([], "/projects/p1/news/article/a-1", "?title=One&url=https%3A%2F%2Fa.test");
    list = visit(list, "/projects/p1/news/article/a-1", "?title=Two&url=https%3A%2F%2Fa.test");
    expect(list).toHaveLength(2);
    expect(recentPageKey(list[0]!)).not.toBe(recentPageKey(list[1]!));
  });

  it("keeps one entry for a section visited twice, moved to the front", () => {
    let list = visit([], "/projects/p1/knowledge", "?ignored=1");
    list = visit(list, "/projects/p2");
    list = visit(list, "/projects/p1/knowledge");
    expect(list.map((entry) => entry.path)).toEqual(["/projects/p1/knowledge", "/projects/p2"]);
    expect(list[0]!.search).toBeUndefined();
  });

  it.each([
    ["/insights", "", 0],
    ["/insights", "?projectId=p1", 1],
    ["/home", "", 0],
    ["/assistant", "", 0],
    ["/assistant/t1", "", 1],
  ])("remembers %s%s %i times", (path, search, count) => {
    expect(visit([], path, search)).toHaveLength(count);
  });

  it("keeps the ten newest of eleven visits", () => {
    let list: SidebarRecentPage[] = [];
    for (let index = 0; index < 11; index += 1) list = visit(list, `/projects/p${index}`);
    expect(list).toHaveLength(10);
    expect(list[0]!.path).toBe("/projects/p10");
    expect(list.at(-1)!.path).toBe("/projects/p1");
  });
});

describe("the stored recents", () => {
  it.each([
    ["not an array", JSON.stringify({ path: "/projects/p1", label: "x" })],
    ["not JSON", "[oops"],
  ])("start empty when the stored value is %s", (_case, text) => {
    localStorage.setItem(uiPreferenceKeys.sidebarRecents, text);
    expect(readSidebarRecents()).toEqual([]);
  });

  it("drop invalid, non-candidate and duplicate entries", () => {
    localStorage.setItem(
      uiPreferenceKeys.sidebarRecents,
      JSON.stringify([
        { path: "/projects/p1", label: "One" },
        { path: "/projects/p1", label: "Again" },
        { path: "/home", label: "Home" },
        { path: "/insights", label: "Zivezed" },
        { path: "/projects/p2", label: 3 },
        { path: "/assistant/t1", label: "Chat", search: 4 },
        { path: "/insights", label: "Zivezed", search: "?projectId=p3" },
      ]),
    );
    expect(readSidebarRecents()).toEqual([
      { path: "/projects/p1", label: "One" },
      { path: "/insights", label: "Zivezed", search: "?projectId=p3" },
    ]);
  });

  it("announce only when asked to", () => {
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener("tavorin-sidebar-recents-changed", listener);
    writeSidebarRecents([{ path: "/projects/p1", label: "One" }], false);
    writeSidebarRecents([{ path: "/assistant/t1", label: "Chat" }]);
    window.removeEventListener("tavorin-sidebar-recents-changed", listener);
    expect(seen).toEqual([{ recentPages: [{ path: "/assistant/t1", label: "Chat" }] }]);
    expect(readSidebarRecents()).toEqual([{ path: "/assistant/t1", label: "Chat" }]);
  });
});
