import { describe, expect, it } from "vitest";
import type { Project } from "../../data";
import {
  compareSidebarProjects,
  partialProjectList,
  reorderSidebarProjects,
  sortSidebarProjects,
} from "./sidebar-projects";

const project = (id: string, metadata: Record<string, unknown> = {}, name = id): Project => ({
  id,
  name,
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "",
  updatedAt: "",
  metadata,
});

describe("the sidebar order", () => {
  it.each([
    [
      "a favourite at 5 before a plain project at 0",
      project("f", { favorite: true, sidebarOrder: 5 }),
      project("p", { sidebarOrder: 0 }),
    ],
    ["a lower order first", project("b", { sidebarOrder: 1 }), project("a", { sidebarOrder: 2 })],
    ["an order held as text", project("b", { sidebarOrder: "1" }), project("a", { sidebarOrder: 2 })],
    ["equal orders by name", project("x", { sidebarOrder: 3 }, "Alpha"), project("y", { sidebarOrder: 3 }, "beta")],
    [
      "a numbered project before one without order",
      project("z", { sidebarOrder: 99 }),
      project("a", { sidebarOrder: "soon" }),
    ],
    [
      "only a true favourite counts",
      project("b", { sidebarOrder: 0 }),
      project("a", { favorite: "true", sidebarOrder: 1 }),
    ],
  ])("puts %s", (_name, first, second) => {
    expect(compareSidebarProjects(first, second)).toBeLessThan(0);
    expect(compareSidebarProjects(second, first)).toBeGreaterThan(0);
  });

  it("moves the third of twelve onto the first across the whole list", () => {
    const sorted = sortSidebarProjects(
      Array.from({ length: 12 }, (_, index) => project(`p${index}`, { sidebarOrder: index })),
    );
    const reordered = reorderSidebarProjects(sorted, "p2", "p0")!;
    expect(reordered.map((item) => item.id)).toEqual([
      "p2",
      "p0",
      "p1",
      "p3",
      "p4",
      "p5",
      "p6",
      "p7",
      "p8",
      "p9",
      "p10",
      "p11",
    ]);
    expect(reorderSidebarProjects(sorted, "p2", "p2")).toBeNull();
    expect(reorderSidebarProjects(sorted, "p2", null)).toBeNull();
  });
});

describe("partialProjectList", () => {
  const sorted = [project("A"), project("B"), project("C"), project("D")];
  it.each([
    [
      { projectCollapseBehavior: "partial" as const, partialProjectCount: 2 },
      "/projects/B/knowledge",
      ["/projects/C", "/projects/B"],
      ["B", "C"],
    ],
    [{ projectCollapseBehavior: "partial" as const, partialProjectCount: 1 }, "/home", [], ["A"]],
    [
      { projectCollapseBehavior: "partial" as const, partialProjectCount: 3 },
      "/projects/gone",
      ["/assistant/t", "/projects/D"],
      ["D", "A", "B"],
    ],
    [{ projectCollapseBehavior: "full" as const, partialProjectCount: 3 }, "/projects/B", [], []],
  ])("with %j at %s after %j shows %j", (settings, path, recents, expected) => {
    expect(partialProjectList(sorted, settings, path, recents).map((item) => item.id)).toEqual(expected);
  });
});
