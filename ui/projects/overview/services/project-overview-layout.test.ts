// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { resizedSpans } from "../../../components/dashboard";
import {
  normalizeProjectOverviewLayout,
  projectOverviewLayoutKey,
  projectOverviewPreset,
  projectOverviewSizeLimits,
  readProjectOverviewLayout,
  removeProjectOverviewLayout,
  writeProjectOverviewLayout,
} from "./project-overview-layout";

type Layout = ReturnType<typeof normalizeProjectOverviewLayout>;
const shape = (layout: Layout) =>
  layout.map((stack) => [
    stack.id,
    stack.columnSpan,
    stack.rowSpan,
    stack.cards.map((card) => card.templateId).join(","),
  ]);

const defaultShape = [
  ["project-overview-stack-setup", 7, 12, "project_setup"],
  ["project-overview-stack-recent-activity", 5, 12, "recent_activity"],
  ["project-overview-stack-planning", 6, 11, "planning"],
  ["project-overview-stack-knowledge", 6, 11, "knowledge"],
  ["project-overview-stack-actions", 6, 11, "actions"],
  ["project-overview-stack-work-items", 6, 11, "work_items"],
  ["project-overview-stack-trends", 6, 13, "trends"],
  ["project-overview-stack-analysis", 6, 11, "analysis"],
  ["project-overview-stack-insights", 6, 11, "insights"],
];

describe("reading a project's overview layout", () => {
  it.each([
    ["a value that is not a list", { stacks: [] }, defaultShape],
    ["an empty list (an empty dashboard)", [], []],
    [
      "a list of which no stack survives",
      [{ id: "s", cards: [{ id: "c", templateId: "weather" }] }, "junk"],
      defaultShape,
    ],
    [
      "a 30 × 2 stack",
      [{ id: "s", columnSpan: 30, rowSpan: 2, cards: [{ id: "c", templateId: "stats" }] }],
      [["s", 12, 8, "stats"]],
    ],
    [
      "an unknown template beside known ones",
      [
        {
          id: "s",
          columnSpan: 5.6,
          rowSpan: 30,
          cards: [
            { id: "a", templateId: "trends" },
            { id: "b", templateId: "weather" },
            { id: "c", templateId: "insights" },
          ],
        },
      ],
      [["s", 6, 24, "trends,insights"]],
    ],
    [
      "stacks without cards or spans",
      [
        { id: "empty", cards: [] },
        { id: "bare", cards: [{ templateId: "knowledge" }] },
      ],
      [["bare", 6, 11, "knowledge"]],
    ],
  ])("gives for %s the expected stacks", (_name, stored, expected) => {
    expect(shape(normalizeProjectOverviewLayout("p1", stored))).toEqual(expected);
  });

  it("gives new ids to stacks and cards without one, the template's underscore as a hyphen", () => {
    const [stack] = normalizeProjectOverviewLayout("p1", [{ cards: [{ templateId: "work_items" }] }]);
    expect(stack!.id).toMatch(/^project-overview-stack-[0-9a-f-]{36}$/);
    expect(stack!.cards[0]!.id).toMatch(/^project-overview-card-work-items-[0-9a-f-]{36}$/);
  });
});

describe("the stored layout of a project", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["nothing stored", null, defaultShape],
    ["unreadable text", "{oops", defaultShape],
    ["an empty list", "[]", []],
  ])("reads %s", (_name, stored, expected) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    if (stored !== null) localStorage.setItem(projectOverviewLayoutKey("p1"), stored);
    expect(shape(readProjectOverviewLayout("p1"))).toEqual(expected);
  });

  it("keeps each project's layout under its own key, normalised, and removes it", () => {
    writeProjectOverviewLayout("p1", [
      { id: "s", columnSpan: 1, rowSpan: 99, cards: [{ id: "c", templateId: "stats" }] },
    ]);
    writeProjectOverviewLayout("p2", []);
    expect(JSON.parse(localStorage.getItem("tavorin-project-overview-dashboard-layout:p1")!)).toEqual([
      { id: "s", columnSpan: 4, rowSpan: 24, cards: [{ id: "c", templateId: "stats" }] },
    ]);
    expect(readProjectOverviewLayout("p2")).toEqual([]);
    removeProjectOverviewLayout("p1");
    expect(localStorage.getItem(projectOverviewLayoutKey("p1"))).toBeNull();
    expect(localStorage.getItem(projectOverviewLayoutKey("p2"))).toBe("[]");
  });
});

describe("the presets", () => {
  it.each([
    ["starter", [["project-overview-stack-setup", 12, 12, "project_setup"]]],
    [
      "compact",
      [
        ["project-overview-stack-compact-main", 7, 12, "planning,knowledge,actions,insights,work_items"],
        ["project-overview-stack-compact-side", 5, 12, "recent_activity,stats"],
      ],
    ],
  ] as const)("%s", (preset, expected) => {
    expect(shape(projectOverviewPreset(preset))).toEqual(expected);
  });

  it("blanket puts every card in its own new stack", () => {
    const layout = projectOverviewPreset("blanket");
    expect(
      layout.map((stack) => [stack.columnSpan, stack.rowSpan, stack.cards.map((card) => card.templateId).join()]),
    ).toEqual([
      [6, 11, "project_setup"],
      [5, 11, "recent_activity"],
      [6, 11, "stats"],
      [6, 11, "planning"],
      [6, 11, "knowledge"],
      [6, 11, "actions"],
      [6, 11, "work_items"],
      [6, 13, "trends"],
      [6, 11, "analysis"],
      [6, 11, "insights"],
    ]);
    expect(new Set(layout.map((stack) => stack.id)).size).toBe(10);
    expect(layout.every((stack) => /^project-overview-stack-[0-9a-f-]{36}$/.test(stack.id))).toBe(true);
  });
});

describe("resizing a project stack", () => {
  const start = {
    stackId: "s",
    handle: "corner" as const,
    x: 0,
    y: 0,
    columnSpan: 6,
    rowSpan: 11,
    columnStep: 100,
    rowStep: 32,
  };
  it.each([
    ["grows within the limits", 12, 250, 96, { columnSpan: 9, rowSpan: 14 }],
    ["stops at 24 rows and 4 columns", 12, -900, 900, { columnSpan: 4, rowSpan: 24 }],
    ["stops at 8 rows", 12, 0, -900, { columnSpan: 6, rowSpan: 8 }],
    ["keeps the columns in a one-column grid", 1, 900, 0, { columnSpan: 6, rowSpan: 11 }],
  ])("%s", (_name, columns, dx, dy, expected) => {
    expect(resizedSpans(start, columns, dx, dy, projectOverviewSizeLimits)).toEqual(expected);
  });
});
