import { describe, expect, it } from "vitest";
import type { Project, Task } from "../../data";
import { computeTaskBuckets } from "../home/task-buckets";
import { parseDismissedSignatures, serializeDismissedSignatures } from "./dismissed-notifications";
import { untrackedInsightSignals } from "./insight-signals";
import { buildProjectNotificationSummary } from "./project-summary";

const now = new Date(2026, 2, 10, 15, 0).getTime();
const localDay = (offset: number) => {
  const date = new Date(2026, 2, 10 + offset);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
};
const task = (id: string, overrides: Partial<Task> = {}): Task => ({
  id,
  projectId: "p1",
  title: id,
  description: "",
  status: "todo",
  priority: "medium",
  owner: "",
  parentId: null,
  startDate: null,
  dueDate: null,
  completedAt: null,
  impactScore: null,
  effortPoints: null,
  sortOrder: 0,
  groupField: "",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
  metadata: {},
  ...overrides,
});
const project = (overrides: Partial<Project> = {}): Project => ({
  id: "p1",
  name: "Atlas",
  description: "Launch",
  status: "active",
  experienceMode: "standard",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: new Date(now - 86_400_000).toISOString(),
  metadata: {},
  ...overrides,
});

describe("task buckets", () => {
  it("counts a task due today as due soon, yesterday as overdue, in 8 days as neither, and a cancelled one as none", () => {
    const buckets = computeTaskBuckets(
      [
        task("today", { dueDate: localDay(0) }),
        task("yesterday", { dueDate: localDay(-1) }),
        task("week", { dueDate: localDay(7) }),
        task("later", { dueDate: localDay(8) }),
        task("cancelled", { dueDate: localDay(-1), status: "cancelled" }),
        task("unparsable", { dueDate: "someday" }),
        task("blocked", { status: "blocked" }),
      ],
      now,
    );
    expect(buckets.dueSoonTasks.map((entry) => entry.id)).toEqual(["today", "week"]);
    expect(buckets.overdueTasks.map((entry) => entry.id)).toEqual(["yesterday"]);
    expect(buckets.blockedTasks.map((entry) => entry.id)).toEqual(["blocked"]);
    expect(buckets.openTasks.map((entry) => entry.id)).not.toContain("cancelled");
  });
});

describe("the project summary", () => {
  const facts = (overrides = {}) => ({
    project: project(),
    tasks: [],
    noteCount: 1,
    documents: [],
    narratives: [],
    insights: untrackedInsightSignals,
    opportunityCandidates: [],
    windowStartMs: now - 7 * 86_400_000,
    ...overrides,
  });

  it("takes the earliest overdue due date and the setup facts", () => {
    const summary = buildProjectNotificationSummary(
      facts({
        tasks: [
          task("a", { dueDate: localDay(-2) }),
          task("b", { dueDate: localDay(-5) }),
          task("c", { status: "blocked" }),
        ],
        project: project({ description: "  ", metadata: { actionItems: [{ id: "x" }, { id: "y" }] } }),
      }),
      now,
    );
    expect(summary).toMatchObject({
      overdueTaskCount: 2,
      blockedTaskCount: 1,
      earliestOverdueDueDate: localDay(-5),
      knowledgeItemCount: 1,
      actionItemCount: 2,
      hasProjectDescription: false,
      planningTracked: true,
      insightsTracked: false,
    });
  });

  it("calls narratives stale from 14 whole days and leaves unknown planning untracked", () => {
    const narrative = (id: string, days: number) => ({
      id,
      frameworkId: "f",
      title: id,
      updatedAt: new Date(now - days * 86_400_000).toISOString(),
    });
    const summary = buildProjectNotificationSummary(
      facts({ narratives: [narrative("fresh", 13.9), narrative("old", 14)] }),
      now,
    );
    expect(summary.stalePlanningNarratives.map((entry) => [entry.narrativeId, entry.daysOld])).toEqual([["old", 14]]);
    expect(buildProjectNotificationSummary(facts({ narratives: null }), now)).toMatchObject({
      planningTracked: false,
      planningNarrativeCount: 0,
    });
  });

  it("flags an active project not updated within the window, with its whole days", () => {
    const updatedAt = new Date(now - 10 * 86_400_000).toISOString();
    expect(buildProjectNotificationSummary(facts({ project: project({ updatedAt }) }), now)).toMatchObject({
      isProjectStale: true,
      projectStaleDays: 10,
    });
    expect(
      buildProjectNotificationSummary(facts({ project: project({ updatedAt, status: "completed" }) }), now),
    ).toMatchObject({ isProjectStale: false, projectStaleDays: null });
  });
});

describe("stored dismissals", () => {
  it.each([
    [null, {}],
    ["not json", {}],
    ["[1,2]", {}],
    ['{"a":"a|p|k","b":3}', { a: "a|p|k" }],
  ])("reads %j", (text, expected) => {
    expect(parseDismissedSignatures(text)).toEqual(expected);
  });

  it("keeps only the newest 500 entries", () => {
    const many = Object.fromEntries(Array.from({ length: 520 }, (_, n) => [`card-${n}`, `sig-${n}`]));
    const kept = parseDismissedSignatures(serializeDismissedSignatures(many));
    expect(Object.keys(kept)).toHaveLength(500);
    expect(kept["card-519"]).toBe("sig-519");
    expect(kept["card-0"]).toBeUndefined();
  });
});
