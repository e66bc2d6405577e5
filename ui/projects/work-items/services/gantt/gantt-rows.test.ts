// What each Gantt row draws: bars, fills, markers, due-status texts, arrows and
// the sort orders handed out by a row drag; in a zone with a DST change.
import { afterAll, describe, expect, it, vi } from "vitest";

const previousZone = vi.hoisted(() => {
  const previous = process.env.TZ;
  process.env.TZ = "Europe/Berlin";
  return previous;
});

import { ganttBadgesOf } from "./gantt-badges";
import { addDays, parseCalendarDay } from "./gantt-calendar";
import {
  ganttArrowPath,
  ganttArrowsOf,
  ganttBarOf,
  ganttDatesOf,
  ganttDueStatusOf,
  ganttMarkersOf,
  ganttProgressOf,
  ganttReorder,
  ganttRowsOf,
} from "./gantt-rows";
import { taskRecord } from "../../../../testing/task-records";

afterAll(() => {
  if (previousZone === undefined) delete process.env.TZ;
  else process.env.TZ = previousZone;
});

const task = taskRecord;

const range = (first: string, days: number) => {
  const start = parseCalendarDay(first)!;
  return { start, end: new Date(addDays(start, days).getTime() - 1) };
};

describe("gantt due status", () => {
  const now = new Date(2026, 2, 10, 15, 30);
  it.each([
    ["2026-03-09", "todo", "Overdue 1d", "danger"],
    ["2026-02-28", "in_progress", "Overdue 10d", "danger"],
    ["2026-03-10", "todo", "Due today", "warning"],
    ["2026-03-11", "blocked", "1 day left", "muted"],
    ["2026-03-20", "todo", "10 days left", "muted"],
    ["2026-03-01", "done", "Completed", "success"],
    [null, "done", "Completed", "success"],
  ])("due %s with status %s reads %s", (due, status, text, tone) => {
    expect(ganttDueStatusOf(status, due, now)).toEqual({ text, tone });
  });

  it("has none without a due date", () => {
    expect(ganttDueStatusOf("todo", null, now)).toBeNull();
  });

  it("counts whole calendar days across the spring and autumn changes", () => {
    expect(ganttDueStatusOf("todo", "2026-03-30", new Date(2026, 2, 28, 23, 30))?.text).toBe("2 days left");
    expect(ganttDueStatusOf("todo", "2026-10-24", new Date(2026, 9, 26, 0, 30))?.text).toBe("Overdue 2d");
  });
});

describe("gantt rows", () => {
  it("keeps dated tasks of the artifact, by sort order and then first date", () => {
    const rows = ganttRowsOf(
      [
        task("late", { sortOrder: 2, startDate: "2026-03-01" }),
        task("b", { sortOrder: 1, dueDate: "2026-02-10" }),
        task("a", { sortOrder: 1, startDate: "2026-02-01" }),
        task("undated", { sortOrder: 0 }),
        task("risk", { sortOrder: 0, startDate: "2026-01-01", metadata: { workItemType: "risk" } }),
        task("elsewhere", { sortOrder: 0, startDate: "2026-01-01" }),
      ],
      (t) => t.id !== "elsewhere",
    );
    expect(rows.map((t) => t.id)).toEqual(["a", "b", "late"]);
  });

  it("reads the shown due or target date by date mode", () => {
    expect(ganttDatesOf(task("t", { dueDate: "2026-05-01", metadata: { dateMode: "target" } })).shownDue).toBe(
      "2026-05-01",
    );
    expect(
      ganttDatesOf(task("t", { dueDate: "2026-05-01", metadata: { dateMode: "target", targetDate: "2026-05-03" } }))
        .shownDue,
    ).toBe("2026-05-03");
    expect(ganttDatesOf(task("t", { metadata: { targetDate: "2026-05-03" } })).shownDue).toBe("2026-05-03");
  });

  it("draws a bar over whole days, at least 8 % wide, and only a line without a start date", () => {
    const window = range("2026-03-01", 40);
    const full = ganttBarOf(ganttDatesOf(task("t", { startDate: "2026-03-11", dueDate: "2026-03-30" })), window);
    expect(full.kind).toBe("bar");
    if (full.kind === "bar") {
      expect(full.leftPercent).toBeCloseTo(25, 1);
      expect(full.widthPercent).toBeCloseTo(50, 0);
    }
    const startOnly = ganttBarOf(ganttDatesOf(task("t", { startDate: "2026-03-11" })), window);
    expect(startOnly.kind === "bar" && startOnly.widthPercent).toBe(8);
    const nearEnd = ganttBarOf(ganttDatesOf(task("t", { startDate: "2026-04-09" })), window);
    expect(nearEnd.kind === "bar" && nearEnd.leftPercent + nearEnd.widthPercent).toBeCloseTo(100, 5);
    expect(ganttBarOf(ganttDatesOf(task("t", { dueDate: "2026-03-20" })), window)).toEqual({ kind: "line" });
    expect(ganttMarkersOf(ganttDatesOf(task("t", { dueDate: "2026-03-20" })), window).map((m) => m.kind)).toEqual([
      "dueTarget",
    ]);
  });

  it("fills by parent status: halfway is 50 %, not started 5 %, done 100 %", () => {
    const bar = { start: new Date(2026, 2, 1).getTime(), end: new Date(2026, 2, 11).getTime() };
    const middle = (bar.start + bar.end) / 2;
    expect(ganttProgressOf("in_progress", bar, middle)).toBeCloseTo(50, 5);
    expect(ganttProgressOf("in_review", bar, bar.start - 1000)).toBe(5);
    expect(ganttProgressOf("in_progress", bar, bar.end + 1000)).toBe(95);
    expect(ganttProgressOf("done", bar, middle)).toBe(100);
    expect(ganttProgressOf("todo", bar, middle)).toBe(0);
    expect(ganttProgressOf("in_progress", { start: 5, end: 5 }, 10)).toBe(0);
  });

  it("spreads markers of one date and names both kinds", () => {
    const dates = ganttDatesOf(task("t", { dueDate: "2026-03-20", metadata: { followUpDate: "2026-03-20" } }));
    const markers = ganttMarkersOf(dates, range("2026-03-01", 40));
    expect(markers.map((m) => m.offsetPx)).toEqual([-0.5, 0.5]);
    expect(markers[0]!.title).toBe("Due/Target · Follow-up · 2026-03-20");
    expect(ganttMarkersOf(ganttDatesOf(task("t", { dueDate: "2027-01-01" })), range("2026-03-01", 40))).toEqual([]);
  });

  it("draws an arrow from the parent's due day to the row's start day", () => {
    const window = range("2026-03-01", 40);
    const rows = [
      task("design", { startDate: "2026-03-02", dueDate: "2026-03-10" }),
      task("build", { startDate: "2026-03-11", dueDate: "2026-03-25", parentId: "design" }),
      task("orphan", { startDate: "2026-03-11", parentId: "task-gone" }),
      task("far", { startDate: "2026-06-11", parentId: "design" }),
    ];
    const arrows = ganttArrowsOf(rows, window);
    expect(arrows).toHaveLength(1);
    expect(arrows[0]).toMatchObject({ fromId: "design", toId: "build" });
    // The end of 10 March and the start of 11 March are the same instant.
    expect(arrows[0]!.fromPercent).toBeCloseTo(arrows[0]!.toPercent, 5);
    expect(ganttArrowPath(10, 20, 110, 60)).toBe("M 10 20 C 22 20, 98 60, 110 60");
    expect(ganttArrowPath(110, 20, 104, 60)).toBe("M 110 20 C 106 20, 108 60, 104 60");
  });

  it("hands out the existing sort orders in the new order and writes only changed rows", () => {
    const rows = [task("a", { sortOrder: 10 }), task("b", { sortOrder: 20 }), task("c", { sortOrder: 30 })];
    expect(ganttReorder(rows, 2, 0)).toEqual([
      { id: "c", sortOrder: 10 },
      { id: "a", sortOrder: 20 },
      { id: "b", sortOrder: 30 },
    ]);
    expect(ganttReorder(rows, 0, 1)).toEqual([
      { id: "b", sortOrder: 10 },
      { id: "a", sortOrder: 20 },
    ]);
    expect(ganttReorder(rows, 1, 1)).toEqual([]);
  });

  it("shows the chosen badges in order and drops empty ones", () => {
    const row = task("t", {
      status: "blocked",
      priority: "high",
      startDate: "2026-03-02",
      metadata: { difficulty: "hard" },
    });
    const badges = ganttBadgesOf(
      row,
      ["dueStatus", "status", "priority", "dateRange", "difficulty", "owner", "followUp"],
      new Date(2026, 2, 1),
    );
    expect(badges.map((b) => b.text)).toEqual(["In Progress", "high", "Mar 2, 2026 -> Unset", "Hard", "Unassigned"]);
  });
});
