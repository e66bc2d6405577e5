import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Project, Task } from "../../data";
import { taskRecord } from "../../testing/task-records";
import { zoneHooks } from "../../workspace/insights/insight-fixtures";
import {
  attentionItems,
  deferredDueDate,
  dueLabel,
  isOverdue,
  momentumOf,
  nextMoves,
  opportunitiesOf,
  quickWins,
  relativeTime,
  scoreNextMove,
} from "./hub-model";

const projectOf = (id: string, patch: Partial<Project> = {}): Project => ({
  id,
  name: `Project ${id}`,
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-03-10T08:00:00.000Z",
  metadata: {},
  ...patch,
});

for (const zone of ["Pacific/Auckland", "America/Los_Angeles"]) {
  describe(`the hub's reading of tasks in ${zone}`, () => {
    zoneHooks(zone, { beforeAll, afterAll });
    // Local wall-clock times of 10 March 2026, built once the zone is set.
    const at = (hour: number, minute = 0) => new Date(2026, 2, 10, hour, minute);

    it("scores a critical task due in 3 days, unowned, impact 4 and effort 1 as 30 + 8 + 8 + 6 + 6", () => {
      const task = taskRecord("t", { priority: "critical", dueDate: "2026-03-13", impactScore: 4, effortPoints: 1 });
      expect(scoreNextMove(task, at(9))).toBe(58);
      expect(scoreNextMove({ ...task, owner: "Ana" }, at(9))).toBe(52);
    });

    it.each([
      ["early morning", 0, 30],
      ["midday", 12, 0],
      ["late evening", 23, 30],
    ])('keeps a task due today "Due today" and not overdue in the %s', (_when, hour, minute) => {
      const task = taskRecord("t", { dueDate: "2026-03-10" });
      expect(dueLabel(task.dueDate, at(hour, minute))).toBe("Due today");
      expect(isOverdue(task, at(hour, minute))).toBe(false);
      expect(nextMoves([task], [], at(hour, minute))[0]).toMatchObject({
        overdue: false,
        dueLabel: "Due today",
        projectName: "Untitled project",
      });
    });

    it.each([
      ["2026-03-11", "Due tomorrow"],
      ["2026-03-09", "Due yesterday"],
      ["2026-03-14", "Due in 4 days"],
      ["2026-03-06", "4 days overdue"],
      ["2026-03-24", "Due in 2w"],
      ["2026-02-24", "2w overdue"],
      [null, null],
    ])("labels a due date of %s as %s", (due, label) => {
      expect(dueLabel(due, at(22))).toBe(label);
    });

    it("defers by a calendar day from the due date, or from today without one", () => {
      expect(deferredDueDate({ dueDate: "2026-03-10" }, at(23, 30))).toBe("2026-03-11");
      expect(deferredDueDate({ dueDate: "2026-03-31" }, at(9))).toBe("2026-04-01");
      expect(deferredDueDate({ dueDate: null }, at(23, 30))).toBe("2026-03-11");
    });
  });
}

describe("the hub's cards", () => {
  zoneHooks("Europe/Berlin", { beforeAll, afterAll });
  const now = () => new Date(2026, 2, 10, 12, 0);

  it("puts overdue tasks first, the high one before the low one, then by rank, due day and title", () => {
    const tasks = [
      taskRecord("critical-later", { priority: "critical", dueDate: "2026-03-20" }),
      taskRecord("low-late", { priority: "low", dueDate: "2026-03-01" }),
      taskRecord("high-late", { priority: "high", dueDate: "2026-03-08" }),
      taskRecord("done-late", { priority: "critical", dueDate: "2026-03-01", status: "done" }),
      taskRecord("critical-sooner", { priority: "critical", dueDate: "2026-03-12" }),
    ];
    const moves = nextMoves(tasks, [projectOf("project-1")], now());
    expect(moves.map((move) => move.task.id)).toEqual(["high-late", "low-late", "critical-sooner"]);
    expect(moves.map((move) => move.reason)).toEqual([
      "Past due and likely to slip other work",
      "Past due and likely to slip other work",
      "High-priority commitment with near-term impact",
    ]);
    expect(moves[0]).toMatchObject({
      projectName: "Project project-1",
      dueLabel: "2 days overdue",
      outcome: "Reduces immediate schedule risk",
    });
  });

  it.each([
    ["6 days and 23 hours", (6 * 24 + 23) * 3_600_000, false],
    ["7 whole days", 7 * 86_400_000, true],
  ])("counts a project updated %s ago as stale: %s", (_age, ageMs, stale) => {
    const project = projectOf("p1", { name: "Harbour", updatedAt: new Date(now().getTime() - ageMs).toISOString() });
    const ids = attentionItems([], [project], now()).map((item) => item.id);
    expect(ids.includes("stale-project-p1")).toBe(stale);
    if (stale) expect(attentionItems([], [project], now())[0]!.title).toBe("Harbour inactive for 7 days");
    expect(attentionItems([], [{ ...project, status: "completed" }], now())).toEqual([]);
  });

  it("lists overdue work, this week's milestones and unowned items, at most five in all", () => {
    const tasks = [
      taskRecord("late", { title: "Order cranes", dueDate: "2026-03-09", owner: "Ana" }),
      taskRecord("soon", { title: "Dredge", dueDate: "2026-03-12" }),
      taskRecord("soon-risk", { dueDate: "2026-03-12", metadata: { workItemType: "risk" }, owner: "Ana" }),
    ];
    const old = "2026-01-01T00:00:00.000Z";
    const items = attentionItems(
      tasks,
      [
        projectOf("a", { updatedAt: old }),
        projectOf("b", { updatedAt: old }),
        projectOf("c", { updatedAt: old }),
        projectOf("d", { updatedAt: old }),
      ],
      now(),
    );
    expect(items.map((item) => [item.id, item.title, item.detail])).toEqual([
      ["overdue-tasks", "1 overdue task", "Order cranes"],
      ["milestones-this-week", "1 milestone due this week", "Dredge"],
      ["stale-project-a", "Project a inactive for 68 days", "Drop a quick update or close out next steps"],
      ["stale-project-b", "Project b inactive for 68 days", "Drop a quick update or close out next steps"],
      ["stale-project-c", "Project c inactive for 68 days", "Drop a quick update or close out next steps"],
    ]);
    expect(attentionItems(tasks, [], now()).at(-1)).toMatchObject({
      id: "unassigned-items",
      title: "1 item without an owner",
    });
  });

  it("measures this week against the week before", () => {
    const daysAgo = (days: number) => new Date(now().getTime() - days * 86_400_000).toISOString();
    const tasks = [
      taskRecord("a", { status: "done", completedAt: daysAgo(1) }),
      taskRecord("b", { status: "done", completedAt: daysAgo(6.9) }),
      taskRecord("c", { status: "done", completedAt: daysAgo(8) }),
      taskRecord("d", { status: "in_review", title: "Review the plan" }),
      taskRecord("e", { dueDate: "2026-03-01" }),
    ];
    expect(momentumOf(tasks, now())).toMatchObject({
      completedThisWeek: 2,
      completedWeekBefore: 1,
      inProgress: 1,
      overdue: 1,
      delta: 1,
      trend: "rising",
      completionMix: 0.5,
      overdueShare: 0.25,
    });
    expect(momentumOf(tasks, now()).nextActive?.title).toBe("Review the plan");
  });

  it("picks the same first moves from a long list as ordering the whole list would, ties kept in list order", () => {
    const priorities = ["critical", "high", "medium", "low", "none"];
    const tasks = Array.from({ length: 60 }, (_, i) =>
      taskRecord(`t${i}`, {
        title: `Task ${i % 7}`,
        priority: priorities[(i * 7) % 5] as Task["priority"],
        dueDate: i % 4 === 0 ? null : `2026-03-${String(1 + ((i * 11) % 28)).padStart(2, "0")}`,
      }),
    );
    const day = (task: Task) =>
      task.dueDate ? new Date(`${task.dueDate}T00:00:00`).getTime() : Number.POSITIVE_INFINITY;
    const rank = (task: Task) =>
      (({ critical: 0, high: 1, medium: 2, low: 3 }) as Record<string, number>)[task.priority] ?? 99;
    const late = (task: Task) => Number(isOverdue(task, now()));
    const whole = [...tasks].sort(
      (a, b) => late(b) - late(a) || rank(a) - rank(b) || day(a) - day(b) || a.title.localeCompare(b.title),
    );
    expect(nextMoves(tasks, [], now(), 8).map((move) => move.task.id)).toEqual(
      whole.slice(0, 8).map((task) => task.id),
    );
  });

  it("finds quick wins by difficulty, small effort or low priority, soonest first", () => {
    const tasks = [
      taskRecord("b-easy", { metadata: { difficulty: "easy" } }),
      taskRecord("a-small", { effortPoints: 2, dueDate: "2026-03-15" }),
      taskRecord("zero-effort", { effortPoints: 0 }),
      taskRecord("low", { priority: "low", dueDate: "2026-03-11" }),
      taskRecord("done-easy", { status: "done", metadata: { difficulty: "easy" } }),
    ];
    expect(quickWins(tasks).map((task) => task.id)).toEqual(["low", "a-small", "b-easy"]);
  });

  it("shows an AI title stored in two projects once, for the first project", () => {
    const stored: Record<string, Array<{ category: string; title: string; detail: string }>> = {
      a: [{ category: "Tasks", title: "Re-date the crane order", detail: "Overdue." }],
      b: [
        { category: "Tasks", title: "  re-date the CRANE order ", detail: "Also overdue." },
        { category: "Insights", title: "Add a feed", detail: "None yet." },
      ],
    };
    const items = opportunitiesOf([projectOf("a"), projectOf("b")], (id) => stored[id] ?? []);
    expect(items.map((item) => [item.title, item.projectName])).toEqual([
      ["Re-date the crane order", "Project a"],
      ["Add a feed", "Project b"],
    ]);
  });

  it.each([
    [10_000, "just now"],
    [5 * 60_000, "5m ago"],
    [3 * 3_600_000, "3h ago"],
    [2 * 86_400_000, "2d ago"],
    [15 * 86_400_000, "2w ago"],
  ])("tells a time %i ms ago as %s", (ago, text) => {
    expect(relativeTime(new Date(now().getTime() - ago).toISOString(), now())).toBe(text);
  });
});
