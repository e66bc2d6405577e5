import { describe, expect, it } from "vitest";
import type { Task } from "../../../data";
import type { ActionItem } from "../../../workspace/work-items/artifacts";
import { defaultKanbanColumns, type KanbanColumn } from "../../../workspace/work-items/kanban-columns";
import { planCardMove } from "./kanban-drop";
import { cardChips, cardFieldOrder, visibleCardFields } from "./kanban-card-fields";
import { createInputOf, emptyFormState, formStateOfTask, savePatchOf } from "./work-item-form";
import { artifactsCell, tableColumns } from "./work-item-table-fields";

const task = (id: string, fields: Partial<Task> = {}): Task => ({
  id,
  projectId: "p",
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
  createdAt: "2024-01-01T00:00:00.000Z",
  updatedAt: "2024-01-01T00:00:00.000Z",
  metadata: {},
  ...fields,
});
const artifact = (id: string, type: ActionItem["type"], title = id): ActionItem => ({
  id,
  type,
  title,
  description: "",
  createdAt: "2024-01-01T00:00:00.000Z",
});
const board = artifact("board", "kanban_board", "Board");
const register = artifact("register", "risk_register", "Register");

describe("dropping a card on a board", () => {
  const columns: KanbanColumn[] = [
    ...defaultKanbanColumns(),
    { id: "stack-qa", title: "QA", parentStatus: "in_progress", isDefault: false },
  ];
  const tasks = [
    task("a", { sortOrder: 5000 }),
    task("b", { sortOrder: 6000 }),
    task("c", { status: "blocked", sortOrder: 1000 }),
    task("d", { status: "in_progress", sortOrder: 2000 }),
    task("e", { status: "done", sortOrder: 0, metadata: { kanbanStackAssignments: { other: "x" } } }),
  ];
  const move = (drop: Parameters<typeof planCardMove>[0]) => planCardMove(drop, tasks, columns, "board");

  it("stores status, sortOrder and this board's stack for a drop into the custom QA stack", () => {
    expect(move({ taskId: "e", overColumnId: "stack-qa" })).toEqual({
      taskId: "e",
      renumbered: [],
      patch: {
        status: "in_progress",
        sortOrder: 0,
        metadata: { kanbanStackAssignments: { other: "x", board: "stack-qa" } },
      },
    });
  });

  it("keeps a blocked task blocked when it moves within In Progress", () => {
    // The drop used to store the column's parent status and lose "blocked".
    expect(move({ taskId: "c", overColumnId: "in_progress" })?.patch).toMatchObject({
      status: "blocked",
      sortOrder: 3024,
    });
    expect(move({ taskId: "c", overColumnId: "stack-qa" })?.patch.status).toBe("blocked");
    expect(move({ taskId: "c", overColumnId: "done" })?.patch.status).toBe("done");
  });

  it.each([
    ["above a first card at 5000", { taskId: "e", overTaskId: "a" }, 3976],
    ["between 1000 and 2000 across columns", { taskId: "a", overTaskId: "d" }, 1500],
    ["down past the next card in its column", { taskId: "a", overTaskId: "b" }, 7024],
  ])("%s", (_, drop, sortOrder) => {
    expect(move(drop)?.patch.sortOrder).toBe(sortOrder);
  });

  it.each([
    ["onto itself", { taskId: "a", overTaskId: "a" }],
    ["onto its own column while last", { taskId: "b", overColumnId: "todo" }],
    ["onto a missing column", { taskId: "a", overColumnId: "gone" }],
  ])("stores nothing for a drop %s", (_, drop) => {
    expect(move(drop)).toBeNull();
  });
});

describe("the work-item form", () => {
  it("creates a Major, Likely risk with its scores and rating", () => {
    const state = {
      ...emptyFormState("register"),
      title: "Vendor slips",
      description: "Late parts",
      impact: "major" as const,
      likelihood: "likely" as const,
    };
    const input = createInputOf(state, {
      projectId: "p",
      type: "risk",
      sortOrder: 2048,
      offered: [register],
      requiredArtifactId: "register",
    });
    expect(input).toMatchObject({
      impactScore: 7,
      effortPoints: 4,
      sortOrder: 2048,
      metadata: {
        workItemType: "risk",
        riskLikelihood: "likely",
        initialRiskRating: "Very High",
        residualRiskImpactScore: 5,
        residualRiskRating: "High",
        riskDescription: "Late parts",
        appliedArtifactIds: ["register"],
        mitigation: null,
      },
    });
  });

  it.each([
    ["only a due date", { dueDate: "2024-06-01" }, { dateMode: "target", targetDate: "2024-06-01" }],
    ["a start date", { startDate: "2024-05-01", dueDate: "2024-06-01" }, { dateMode: "range", targetDate: null }],
  ])("a task with %s", (_, dates, metadata) => {
    const input = createInputOf(
      { ...emptyFormState(), title: "T", ...dates },
      { projectId: "p", type: "task", sortOrder: 0, offered: [] },
    );
    expect(input.metadata).toMatchObject(metadata);
    expect(input.dueDate).toBe("2024-06-01");
  });

  // A board stack's "Add Task" used to open the form at To Do, so the new task
  // landed in another stack than the one it was added to.
  it.each([
    [
      "a custom stack",
      { columnId: "stack-qa", status: "in_progress" as const },
      null,
      "in_progress",
      { board: "stack-qa" },
    ],
    ["a default stack", { columnId: "done", status: "done" as const }, null, "done", undefined],
    [
      "a custom stack, the status changed in the form",
      { columnId: "stack-qa", status: "in_progress" as const },
      "todo" as const,
      "todo",
      undefined,
    ],
  ])("a task added from %s", (_, column, chosen, status, assignments) => {
    const stack = { artifactId: "board", ...column };
    const state = emptyFormState("board", stack.status);
    const input = createInputOf(
      { ...state, title: "T", status: chosen ?? state.status },
      {
        projectId: "p",
        type: "task",
        sortOrder: 0,
        offered: [board],
        requiredArtifactId: "board",
        stack,
      },
    );
    expect(input.status).toBe(status);
    expect(input.metadata?.kanbanStackAssignments).toEqual(assignments);
  });

  it("keeps an absent artifact list and a blocked status through an edit that does not touch them", () => {
    // Saving used to store only the opening board (or an empty list) and turn "blocked" into "in_progress".
    const stored = task("t", { status: "blocked", metadata: { keep: true } });
    const state = formStateOfTask(stored, "task", [board]);
    expect(state).toMatchObject({ status: "in_progress", appliedArtifactIds: ["board"] });
    const patch = savePatchOf(stored, { ...state, title: "Fixed typo" }, { type: "task", offered: [board] });
    expect(patch).toMatchObject({ title: "Fixed typo", status: "blocked" });
    expect(patch.metadata).not.toHaveProperty("appliedArtifactIds");
    const moved = savePatchOf(
      stored,
      { ...state, status: "done", appliedArtifactIds: [], appliedArtifactsChanged: true },
      { type: "task", offered: [board] },
    );
    expect(moved).toMatchObject({ status: "done", metadata: { appliedArtifactIds: [] } });
  });
});

describe("card and table fields", () => {
  it("reads stored card fields with legacy names, dropping unknown ids and repeats", () => {
    const stored = {
      ...board,
      metadata: {
        kanbanTaskFieldOrder: ["targetDate", "owner", "nope", "owner"],
        kanbanVisibleTaskFields: ["dueDate", "owner"],
      },
    };
    expect(cardFieldOrder(stored).slice(0, 3)).toEqual(["dueTargetDate", "owner", "status"]);
    expect(visibleCardFields(stored)).toEqual(["dueTargetDate", "owner"]);
    expect(cardFieldOrder(register)).toEqual(["impact", "effort", "description"]);
  });

  it("shows a legacy blocked task as In Progress and a register's effort as likelihood", () => {
    expect(cardChips(task("t", { status: "blocked" }), ["status"], false)).toEqual([
      { id: "status", label: "Status", value: "In Progress" },
    ]);
    expect(cardChips(task("r", { effortPoints: 4 }), ["effort"], true)).toEqual([
      { id: "effort", label: "Likelihood", value: "Likely" },
    ]);
  });

  it.each([
    ["absent", {}, "Board, Second"],
    ["empty", { appliedArtifactIds: [] }, "No artifacts"],
    ["two deleted", { appliedArtifactIds: ["gone-1", "gone-2"] }, "2 missing artifacts"],
    ["one deleted", { appliedArtifactIds: ["gone-1"] }, "1 missing artifact"],
    ["one kept", { appliedArtifactIds: ["second", "gone"] }, "Second"],
  ])("the artifacts cell of a list that is %s", (_, metadata, text) => {
    expect(artifactsCell(task("t", { metadata }), [board, artifact("second", "gantt_chart", "Second"), register])).toBe(
      text,
    );
  });

  it("orders table columns with the work item first and only shown fields", () => {
    expect(tableColumns(["owner", "status"])).toEqual(["task", "owner", "status"]);
    expect(tableColumns(["owner", "status"], ["status", "impact", "task", "owner"])).toEqual([
      "task",
      "status",
      "owner",
    ]);
    expect(tableColumns(["owner", "priority"], ["owner", "task"])).toEqual(["task", "owner", "priority"]);
  });
});
