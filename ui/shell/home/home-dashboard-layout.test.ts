// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { resizedSpans } from "../../components/dashboard";
import {
  highlightsStackId,
  homeDashboardStorageKey,
  normalizeHomeDashboardLayout,
  readHomeDashboardLayout,
  recentActivityStackId,
  writeHomeDashboardLayout,
} from "./home-dashboard-layout";

const shape = (layout: ReturnType<typeof normalizeHomeDashboardLayout>) =>
  layout.map((stack) => [
    stack.id,
    stack.columnSpan,
    stack.rowSpan,
    stack.cards.map((card) => card.templateId).join(","),
  ]);

const defaultShape = [
  [
    highlightsStackId,
    7,
    12,
    "highlight:progress-snapshot,highlight:attention-queue,highlight:momentum,highlight:completed-overview,highlight:open-tasks-overview,highlight:project-activity,highlight:recent-projects",
  ],
  [recentActivityStackId, 5, 12, "recent_activity"],
];
const retired = [
  {
    id: highlightsStackId,
    columnSpan: 7,
    rowSpan: 12,
    cards: [
      "recent-projects",
      "project-activity",
      "priority-tasks",
      "projects-overview",
      "open-tasks-overview",
      "completed-overview",
      "recent-chats",
      "news-spotlight",
    ].map((id, index) => ({ id: `c${index}`, templateId: `highlight:${id}` })),
  },
  { id: recentActivityStackId, columnSpan: 5, rowSpan: 12, cards: [{ id: "r", templateId: "recent_activity" }] },
];

describe("normalising the home layout", () => {
  it.each([
    ["a value that is not an array", { stacks: [] }, defaultShape],
    ["an empty array", [], defaultShape],
    ["the previous default", retired, defaultShape],
    [
      "only stacks whose cards are all invalid",
      [{ id: "s", cards: [{ id: "c", templateId: "highlight:nope" }] }],
      defaultShape,
    ],
    [
      "spans rounded and clamped, invalid cards dropped, empty stacks removed",
      [
        {
          id: "s1",
          columnSpan: 2.6,
          rowSpan: 40,
          cards: [
            { id: "a", templateId: "highlight:momentum" },
            { id: "b", templateId: "weather" },
          ],
        },
        { id: "s2", columnSpan: "wide", cards: [{ id: "x", templateId: "bogus" }] },
        {
          id: "s3",
          columnSpan: 12.4,
          rowSpan: 9.5,
          cards: [{ templateId: "recent_activity" }, { id: "d", templateId: "recent_activity" }],
        },
        "garbage",
      ],
      [
        ["s1", 4, 22, "highlight:momentum"],
        ["s3", 12, 10, "recent_activity,recent_activity"],
      ],
    ],
    [
      "legacy descriptors",
      [
        { type: "recent_activity", columnSpan: 30 },
        { type: "highlights", id: " ", columnSpan: 8.4, rowSpan: "x" },
        { type: "weather" },
      ],
      [
        [recentActivityStackId, 12, 12, "recent_activity"],
        [highlightsStackId, 8, 12, defaultShape[0]![3]],
      ],
    ],
    ["legacy descriptors of unknown kinds only", [{ type: "weather" }], defaultShape],
  ])("gives for %s the expected stacks", (_name, stored, expected) => {
    expect(shape(normalizeHomeDashboardLayout(stored))).toEqual(expected);
  });

  it("gives new ids to cards and stacks without one", () => {
    const [stack] = normalizeHomeDashboardLayout([{ cards: [{ templateId: "highlight:news-spotlight" }] }]);
    expect(stack!.id).toMatch(/^home-dashboard-stack-[0-9a-f-]{36}$/);
    expect(stack!.cards[0]!.id).toMatch(/^home-dashboard-card-highlight-news-spotlight-[0-9a-f-]{36}$/);
  });
});

describe("the stored home layout", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["nothing stored", null],
    ['"[]" stored', "[]"],
    ["unparsable JSON", "{oops"],
  ])("reads the default with %s, keeping its ids for the page load", (_name, stored) => {
    if (stored !== null) localStorage.setItem(homeDashboardStorageKey, stored);
    const first = readHomeDashboardLayout();
    expect(shape(first)).toEqual(defaultShape);
    expect(readHomeDashboardLayout()).toEqual(first);
  });

  it("writes the normalised layout", () => {
    writeHomeDashboardLayout([
      { id: "s", columnSpan: 99, rowSpan: 1, cards: [{ id: "c", templateId: "recent_activity" }] },
    ]);
    expect(JSON.parse(localStorage.getItem(homeDashboardStorageKey)!)).toEqual([
      { id: "s", columnSpan: 12, rowSpan: 9, cards: [{ id: "c", templateId: "recent_activity" }] },
    ]);
  });
});

describe("resizing a stack", () => {
  const start = (handle: "width" | "height" | "corner") => ({
    stackId: "s",
    handle,
    x: 0,
    y: 0,
    columnSpan: 6,
    rowSpan: 12,
    columnStep: 100,
    rowStep: 32,
  });
  it.each([
    ["the corner on twelve columns", "corner", 12, 260, 100, { columnSpan: 9, rowSpan: 15 }],
    ["the width handle past the limits", "width", 12, -900, 500, { columnSpan: 4, rowSpan: 12 }],
    ["the height handle past the limits", "height", 12, 500, 900, { columnSpan: 6, rowSpan: 22 }],
    ["the corner in one column (rows only)", "corner", 1, 500, -900, { columnSpan: 6, rowSpan: 9 }],
    ["the width handle wider than the grid", "width", 8, 900, 0, { columnSpan: 8, rowSpan: 12 }],
  ] as const)("by %s", (_name, handle, columns, dx, dy, expected) => {
    expect(resizedSpans(start(handle), columns, dx, dy)).toEqual(expected);
  });
});
