import { describe, expect, it } from "vitest";
import type { Note, Project, Task } from "../../data";
import type { AssistantThread } from "../../ai";
import {
  buildHistoryCatalogue,
  historyCatalogueSteps,
  type HistorySources,
  type ProgressionHistoryEvent,
} from "./history-catalogue";
import {
  entriesInRange,
  filterHistoryEntries,
  groupEntriesByDay,
  historyRangeStart,
  pageOfEntries,
  type HistoryFilterOptions,
} from "./history-filters";
import { formatHistoryEntryLabel, historyEntryIcon } from "../../components";
import type { HistoryEntry, HistoryEvent } from "../../stores/history-types";

const project = (id: string, createdAt: string, updatedAt = createdAt): Project => ({
  id,
  name: `Project ${id}`,
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt,
  updatedAt,
  metadata: {},
});
const sources = (patch: Partial<HistorySources>): HistorySources => ({
  storeEvents: [],
  progressionEvents: [],
  projects: [],
  workspaces: [],
  threads: [],
  ...patch,
});
const defaults: HistoryFilterOptions = {
  showMinor: false,
  showAccess: false,
  importance: "all",
  entityType: "all",
  category: "all",
  projectId: "all",
};
const visit = (timestamp: string, title: string): HistoryEvent => ({
  id: `project:accessed:p1:${timestamp}`,
  action: "accessed",
  entityType: "project",
  entityId: "p1",
  projectId: "p1",
  timestamp,
  title,
});
const progression = (patch: Partial<ProgressionHistoryEvent>): ProgressionHistoryEvent => ({
  action: "task_completed",
  entityId: "t1",
  fingerprint: "fp",
  status: "awarded",
  projectId: "p1",
  occurredAt: "2026-03-10T10:00:00.000Z",
  metadata: { title: "  Ship   the  beta " },
  ...patch,
});

describe("the history catalogue", () => {
  it('derives only "Project created" for a project never updated, and both for an updated one', () => {
    const entries = buildHistoryCatalogue(
      sources({
        projects: [
          project("a", "2026-03-01T00:00:00.000Z"),
          project("b", "2026-03-01T00:00:00.000Z", "2026-03-02T00:00:00.000Z"),
        ],
      }),
    );
    expect(entries.map((entry) => [entry.id, entry.label, entry.importance])).toEqual([
      ["derived:project-updated:b:2026-03-02T00:00:00.000Z", "Project updated", "normal"],
      ["derived:project-created:a", "Project created", "major"],
      ["derived:project-created:b", "Project created", "major"],
    ]);
  });

  it("derives notes and tasks of each project workspace", () => {
    const p = project("p1", "2026-03-01T00:00:00.000Z");
    const note = {
      id: "n1",
      title: "",
      createdAt: "2026-03-03T00:00:00.000Z",
      updatedAt: "2026-03-03T00:00:00.000Z",
    } as Note;
    const task = {
      id: "t1",
      title: "Draft",
      createdAt: "2026-03-02T00:00:00.000Z",
      updatedAt: "2026-03-04T00:00:00.000Z",
    } as Task;
    const entries = buildHistoryCatalogue(sources({ workspaces: [{ project: p, notes: [note], tasks: [task] }] }));
    expect(entries.map((entry) => [entry.label, entry.title, entry.importance, entry.projectName])).toEqual([
      ["Task updated", "Draft", "normal", "Project p1"],
      ["Note created", "Untitled note", "major", "Project p1"],
      ["Task created", "Draft", "normal", "Project p1"],
    ]);
  });

  it("lists a renamed note under its current title, also in entries written before the rename", () => {
    const p = project("p1", "2026-03-01T00:00:00.000Z");
    const note = {
      id: "n1",
      title: "Launch plan",
      createdAt: "2026-03-03T00:00:00.000Z",
      updatedAt: "2026-03-03T00:00:00.000Z",
    } as Note;
    const opened: HistoryEvent = {
      id: "note:accessed:n1",
      action: "accessed",
      entityType: "note",
      entityId: "n1",
      projectId: "p1",
      timestamp: "2026-03-05T00:00:00.000Z",
      title: "Untitled note 1",
    };
    const edited = progression({ action: "note_updated", entityId: "n1", metadata: { title: "Untitled note 1" } });
    const entries = buildHistoryCatalogue(
      sources({
        storeEvents: [opened],
        progressionEvents: [edited],
        workspaces: [{ project: p, notes: [note], tasks: [] }],
      }),
    );
    expect(entries.filter((entry) => entry.entityId === "n1").map((entry) => entry.title)).toEqual([
      "Launch plan",
      "Launch plan",
      "Launch plan",
    ]);
  });

  it("lists a note's recorded creation once beside the one it derives", () => {
    const p = project("p1", "2026-03-01T00:00:00.000Z");
    const note = {
      id: "n1",
      title: "Plan",
      createdAt: "2026-03-03T00:00:00.000Z",
      updatedAt: "2026-03-03T00:00:00.000Z",
    } as Note;
    const recorded: HistoryEvent = {
      id: "note:created:n1",
      action: "created",
      entityType: "note",
      entityId: "n1",
      projectId: "p1",
      timestamp: note.createdAt,
      title: "Plan",
    };
    const entries = buildHistoryCatalogue(
      sources({ storeEvents: [recorded], workspaces: [{ project: p, notes: [note], tasks: [] }] }),
    );
    expect(entries.filter((entry) => entry.entityId === "n1").map((entry) => entry.label)).toEqual(["Note created"]);
  });

  it("catalogues a large workspace in steps of a few thousand rows, as it does at once", () => {
    const p = project("p1", "2026-03-01T00:00:00.000Z");
    const tasks = Array.from(
      { length: 9000 },
      (_, i) =>
        ({
          id: `t${i}`,
          title: `Task ${i}`,
          createdAt: `2026-03-0${1 + (i % 9)}T00:00:00.000Z`,
          updatedAt: i % 3 ? `2026-04-0${1 + (i % 9)}T00:00:00.000Z` : `2026-03-0${1 + (i % 9)}T00:00:00.000Z`,
        }) as Task,
    );
    const recorded: HistoryEvent = {
      id: "task:created:t7",
      action: "created",
      entityType: "task",
      entityId: "t7",
      projectId: "p1",
      timestamp: tasks[7]!.createdAt,
      title: "Task 7",
    };
    const input = sources({ projects: [p], storeEvents: [recorded], workspaces: [{ project: p, notes: [], tasks }] });
    const steps = historyCatalogueSteps(input);
    let pauses = 0;
    let step = steps.next();
    for (; !step.done; step = steps.next()) pauses += 1;

    expect(pauses).toBeGreaterThanOrEqual(9);
    expect(step.value).toEqual(buildHistoryCatalogue(input));
    expect(step.value).toHaveLength(1 + 9000 + 6000);
    expect(step.value.filter((entry) => entry.entityId === "t7").map((entry) => entry.source)).toEqual([
      "derived",
      "local",
    ]);
  });

  it("keeps only the newest visit of an entity and hides visits until access is shown", () => {
    const entries = buildHistoryCatalogue(
      sources({
        storeEvents: [
          visit("2026-03-10T12:00:00.000Z", "Project overview"),
          visit("2026-03-10T09:00:00.000Z", "Project overview"),
        ],
      }),
    );
    expect(entries.map((entry) => [entry.timestamp, entry.label, entry.category, entry.importance])).toEqual([
      ["2026-03-10T12:00:00.000Z", "Project opened", "access", "minor"],
    ]);
    expect(filterHistoryEntries(entries, defaults)).toEqual([]);
    expect(filterHistoryEntries(entries, { ...defaults, showAccess: true, showMinor: true })).toHaveLength(1);
  });

  it.each([
    [
      "an awarded completion",
      progression({}),
      [["Task completed", "Ship the beta", "progression:fp:2026-03-10T10:00:00.000Z", "t1"]],
    ],
    ["a blocked event", progression({ status: "blocked" }), []],
    ["the seven-day streak", progression({ action: "streak_7" }), []],
    ["an action history does not list", progression({ action: "xp_bonus" }), []],
    [
      "a mission without a title",
      progression({ action: "mission_completed", entityId: null, metadata: { missionTitle: " Daily five " } }),
      [["Mission completed", "Daily five", "progression:fp:2026-03-10T10:00:00.000Z", "fp"]],
    ],
    [
      "a SWOT field's edit",
      progression({ action: "planning_narrative_updated", entityId: "s1", metadata: { title: "threats.risks" } }),
      [["Strategy narrative updated", "Threats · External Risks", "progression:fp:2026-03-10T10:00:00.000Z", "s1"]],
    ],
    [
      "a custom template's field",
      progression({ action: "planning_narrative_updated", entityId: "s1", metadata: { title: "launch.window" } }),
      [["Strategy narrative updated", "launch.window", "progression:fp:2026-03-10T10:00:00.000Z", "s1"]],
    ],
  ])("shows %s from the momentum mode as listed", (_name, event, expected) => {
    const entries = buildHistoryCatalogue(sources({ progressionEvents: [event] }));
    expect(entries.map((entry) => [entry.label, entry.title, entry.id, entry.entityId])).toEqual(expected);
  });

  it("lists every user message of a thread as an AI query in its project", () => {
    const thread: AssistantThread = {
      id: "th1",
      title: "Pricing",
      updatedAt: "",
      projectContextProjectId: "p1",
      initialProjectContextProjectId: null,
      messages: [
        { id: "m1", role: "user", content: "  What  is our\nprice? ", createdAt: "2026-03-10T10:00:00.000Z" },
        { id: "m2", role: "assistant", content: "Nine.", createdAt: "2026-03-10T10:00:01.000Z" },
        { id: "m3", role: "user", content: "", createdAt: "2026-03-10T10:01:00.000Z" },
      ],
    };
    const entries = buildHistoryCatalogue(
      sources({ threads: [thread], projects: [project("p1", "2020-01-01T00:00:00.000Z")] }),
    ).filter((entry) => entry.source === "assistant");
    expect(entries.map((entry) => [entry.id, entry.title, entry.threadId, entry.projectName, entry.category])).toEqual([
      ["assistant-query:m3", "Pricing", "th1", "Project p1", "search"],
      ["assistant-query:m1", "What is our price?", "th1", "Project p1", "search"],
    ]);
  });
});

describe("the history page's choices", () => {
  const entry = (
    timestamp: string,
    importance: HistoryEntry["importance"],
    category: HistoryEntry["category"] = "create",
  ): HistoryEntry => ({
    id: timestamp + importance,
    timestamp,
    importance,
    category,
    entityType: "task",
    action: "created",
    entityId: "t",
    title: "T",
    label: "Task created",
    source: "local",
    projectName: null,
  });

  it("shows minor entries only, access included, when importance Minor is chosen", () => {
    const entries = [entry("2026-03-10T10:00:00.000Z", "major"), entry("2026-03-10T09:00:00.000Z", "minor", "access")];
    const minorOnly = filterHistoryEntries(entries, {
      ...defaults,
      importance: "minor",
      showMinor: true,
      showAccess: true,
    });
    expect(minorOnly.map((item) => item.importance)).toEqual(["minor"]);
  });

  it("starts Past Week on a Monday at the previous Tuesday's local midnight", () => {
    const monday = new Date(2026, 2, 16, 15, 30).getTime();
    expect(new Date(historyRangeStart("Past Week", monday)!)).toEqual(new Date(2026, 2, 10, 0, 0));
    expect(new Date(historyRangeStart("Today", monday)!)).toEqual(new Date(2026, 2, 16, 0, 0));
    expect(historyRangeStart("All Time", monday)).toBeNull();
    const entries = [
      entry(new Date(2026, 2, 10, 0, 1).toISOString(), "major"),
      entry(new Date(2026, 2, 9, 23, 59).toISOString(), "major"),
      entry("soon", "major"),
    ];
    expect(entriesInRange(entries, "Past Week", monday)).toHaveLength(1);
    expect(entriesInRange(entries, "All Time", monday)).toHaveLength(3);
  });

  it("pages, clamps the page and groups by local day", () => {
    const now = new Date(2026, 2, 16, 15).getTime();
    const entries = [
      new Date(2026, 2, 16, 9),
      new Date(2026, 2, 15, 20),
      new Date(2026, 2, 15, 8),
      new Date(2026, 2, 12, 8),
    ].map((date) => entry(date.toISOString(), "major"));
    expect(pageOfEntries(entries, 10, 7)).toMatchObject({ page: 1, pageCount: 1 });
    expect(pageOfEntries(entries, "all", 3).entries).toHaveLength(4);
    const second = pageOfEntries([...entries, ...entries, ...entries], 10, 2);
    expect([second.page, second.pageCount, second.entries.length]).toEqual([2, 2, 2]);
    const groups = groupEntriesByDay(entries, now);
    expect(
      groups.map((group) => [group.heading.startsWith("Thursday") ? "Thursday" : group.heading, group.entries.length]),
    ).toEqual([
      ["Today", 1],
      ["Yesterday", 2],
      ["Thursday", 1],
    ]);
  });

  it("labels and icons entries by their kind", () => {
    expect(formatHistoryEntryLabel({ label: "", action: "accessed", title: "Roadmap" })).toBe("Opened · Roadmap");
    expect(formatHistoryEntryLabel({ label: "Task completed", action: "updated", title: "Ship" })).toBe(
      "Task completed · Ship",
    );
    expect([
      historyEntryIcon({ entityType: "meeting", title: "" }),
      historyEntryIcon({ entityType: "section", title: "Q3 results · News article" }),
      historyEntryIcon({ entityType: "section", title: "Knowledge Note" }),
      historyEntryIcon({ entityType: "section", title: "Strategy workspace" }),
    ]).toEqual(["message-square", "file-text", "sticky-note", "history"]);
  });
});
