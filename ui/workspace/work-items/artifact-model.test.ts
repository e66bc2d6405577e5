import { describe, expect, it } from "vitest";
import type { Task } from "../../data";
import {
  createActionItem,
  readActionItems,
  replaceActionItem,
  storedActionItems,
  withActionItems,
  type ActionItem,
} from "./artifacts";
import { defaultKanbanColumns, kanbanColumnIdOfTask, readKanbanColumns, statusForColumn } from "./kanban-columns";
import { belongsToArtifact, listsArtifactExplicitly, readUpdates, shownDueDate } from "./work-item-metadata";

const entry = {
  id: "action-1",
  title: "Board",
  description: "d",
  createdAt: "2024-01-01T00:00:00.000Z",
  type: "kanban_board",
};
const board: ActionItem = { ...entry, type: "kanban_board" };
const otherBoard: ActionItem = { ...board, id: "action-2" };
const register: ActionItem = { ...entry, id: "action-3", type: "risk_register" };
const task = (metadata: Task["metadata"] = {}, status: Task["status"] = "todo") => ({
  status,
  metadata,
  dueDate: null,
});

describe("reading artifacts", () => {
  it.each([
    ["no list", { actionItems: "nope" }, []],
    ["a valid entry", { actionItems: [entry] }, ["action-1:kanban_board"]],
    ["a legacy waterfall chart", { actionItems: [{ ...entry, type: "waterfall_chart" }] }, ["action-1:gantt_chart"]],
    ["an entry without createdAt", { actionItems: [{ ...entry, createdAt: undefined }] }, []],
    ["an unknown type", { actionItems: [{ ...entry, type: "mind_map" }] }, []],
    ["metadata that is not an object", { actionItems: [{ ...entry, metadata: [] }] }, []],
    [
      "a mix, in order",
      { actionItems: [null, { ...entry, id: "b" }, 3, entry] },
      ["b:kanban_board", "action-1:kanban_board"],
    ],
  ])("%s", (_, metadata, expected) => {
    expect(readActionItems(metadata).map((item) => `${item.id}:${item.type}`)).toEqual(expected);
  });

  it("creates each kind with its defaults and keeps the list's other keys and positions", () => {
    const created = createActionItem("unknown", "  ", "2024-02-02T00:00:00.000Z");
    expect(created).toMatchObject({
      id: expect.stringMatching(/^action-/),
      title: "Kanban Board",
      type: "kanban_board",
    });
    expect(created.metadata?.kanbanColumns).toEqual(defaultKanbanColumns());
    expect(createActionItem("gantt_chart", " Plan ")).toMatchObject({ title: "Plan", type: "gantt_chart" });
    expect(createActionItem("gantt_chart", "").metadata).toBeUndefined();
    expect(createActionItem("risk_register", "").metadata).toMatchObject({
      kanbanVisibleTaskFields: ["impact", "effort", "description"],
      kanbanTaskFieldOrder: ["impact", "effort", "description"],
    });
    const replaced = replaceActionItem([board, otherBoard, register], { ...otherBoard, title: "Renamed" });
    expect(replaced.map((item) => item.title)).toEqual(["Board", "Renamed", "Board"]);
    expect(withActionItems({ icon: "x" }, replaced)).toEqual({ icon: "x", actionItems: replaced });
  });
});

describe("writing the artifact list back", () => {
  const future = { id: "f", title: "Map", description: "", createdAt: "2024-01-01T00:00:00.000Z", type: "mind_map" };
  const stored = [future, { ...board, note: "kept" }, "junk", otherBoard];
  const read = readActionItems({ actionItems: stored });
  it.each([
    ["unchanged", read, ["f", "action-1", "junk", "action-2"]],
    ["reordered", [read[1]!, read[0]!], ["f", "action-2", "junk", "action-1"]],
    ["one deleted", [read[1]!], ["f", "action-2", "junk"]],
    ["one added", [...read, register], ["f", "action-1", "junk", "action-2", "action-3"]],
  ])("keeps entries it cannot read in place when %s", (_, items, ids) => {
    const written = storedActionItems(stored, items);
    expect(written.map((entry) => (typeof entry === "string" ? entry : (entry as ActionItem).id))).toEqual(ids);
    expect(written[0]).toBe(future);
  });

  it("keeps a stored entry's unknown keys and takes the changed fields", () => {
    const [, renamed] = storedActionItems(stored, [{ ...read[0]!, title: "Renamed" }, read[1]!]);
    expect(renamed).toEqual({ ...board, note: "kept", title: "Renamed" });
  });
});

describe("reading kanban columns", () => {
  it.each([
    [
      "no list",
      undefined,
      [
        "todo|To Do|todo|blue|default",
        "in_progress|In Progress|in_progress|yellow|default",
        "done|Done|done|green|default",
      ],
    ],
    [
      "an empty list",
      [],
      [
        "todo|To Do|todo|blue|default",
        "in_progress|In Progress|in_progress|yellow|default",
        "done|Done|done|green|default",
      ],
    ],
    [
      "a full custom column",
      [{ id: "stack-1", title: "QA", parentStatus: "in_progress", color: "teal", hidden: true, isDefault: false }],
      ["stack-1|QA|in_progress|teal|custom"],
    ],
    ["a bare blocked column", [{ id: "blocked", title: "Stuck" }], ["blocked|Stuck|in_progress|yellow|custom"]],
    ["a bare todo column", [{ id: "todo", title: "Backlog" }], ["todo|Backlog|todo|blue|default"]],
    [
      "a bare column of no status",
      [{ id: "stack-9", title: "X" }],
      [
        "todo|To Do|todo|blue|default",
        "in_progress|In Progress|in_progress|yellow|default",
        "done|Done|done|green|default",
      ],
    ],
    [
      "a bad colour on a bare status column",
      [{ id: "cancelled", title: "Dropped", color: "plaid" }],
      ["cancelled|Dropped|todo|blue|custom"],
    ],
  ])("%s", (_, kanbanColumns, expected) => {
    const columns = readKanbanColumns({ metadata: kanbanColumns === undefined ? {} : ({ kanbanColumns } as never) });
    expect(
      columns.map((c) => [c.id, c.title, c.parentStatus, c.color, c.isDefault ? "default" : "custom"].join("|")),
    ).toEqual(expected);
  });

  it("puts a task in its assigned column of this board only, else its parent status", () => {
    const columns = [...defaultKanbanColumns(), { id: "stack-qa", title: "QA", parentStatus: "in_progress" as const }];
    const assigned = task({ kanbanStackAssignments: { "action-1": "stack-qa", "action-2": "stack-gone" } }, "blocked");
    expect(kanbanColumnIdOfTask(assigned, "action-1", columns)).toBe("stack-qa");
    expect(kanbanColumnIdOfTask(assigned, "action-2", columns)).toBe("in_progress");
    expect(kanbanColumnIdOfTask(task({}, "cancelled"), "action-1", columns)).toBe("todo");
  });

  it.each([
    ["blocked", "in_progress", "blocked"],
    ["in_review", "in_progress", "in_review"],
    ["cancelled", "todo", "cancelled"],
    ["blocked", "done", "done"],
    ["todo", "in_progress", "in_progress"],
    ["done", "done", "done"],
  ] as const)("a %s task moved under %s is stored as %s", (stored, target, expected) => {
    expect(statusForColumn(stored, target)).toBe(expected);
  });
});

describe("artifact membership", () => {
  it.each([
    ["absent", {}, [true, true, false]],
    ["[]", { appliedArtifactIds: [] }, [false, false, false]],
    ["a list of one", { appliedArtifactIds: ["action-2", 7] }, [false, true, false]],
    ["a risk without a list", { workItemType: "risk" }, [false, false, true]],
  ])("appliedArtifactIds %s", (_, metadata, expected) => {
    expect([board, otherBoard, register].map((artifact) => belongsToArtifact(task(metadata), artifact))).toEqual(
      expected,
    );
  });

  it("counts an item for progress notes only when it names the artifact", () => {
    expect(listsArtifactExplicitly(task({}), board)).toBe(false);
    expect(listsArtifactExplicitly(task({ appliedArtifactIds: ["action-1"] }), board)).toBe(true);
  });
});

describe("work-item metadata", () => {
  it.each([
    ["target mode", { dateMode: "target", targetDate: "2024-05-02" }, "2024-05-01", "2024-05-02"],
    ["target mode without a target", { dateMode: "target" }, "2024-05-01", "2024-05-01"],
    ["range mode", { dateMode: "range", targetDate: "2024-05-02" }, "2024-05-01", "2024-05-01"],
    ["no due date", { dateMode: "odd", targetDate: "2024-05-02" }, null, "2024-05-02"],
  ])("the shown due date in %s", (_, metadata, dueDate, expected) => {
    expect(shownDueDate({ metadata, dueDate })).toBe(expected);
  });

  it("reads updates newest first and ignores malformed entries", () => {
    const updates = [
      { id: "a", message: "old", createdAt: "2024-01-01T00:00:00.000Z" },
      "junk",
      { id: "b", message: 3, createdAt: "x" },
      { id: "c", message: "new", createdAt: "2024-02-01T00:00:00.000Z", extra: 1 },
    ];
    expect(readUpdates({ metadata: { updates } }).map((update) => update.message)).toEqual(["new", "old"]);
  });
});
