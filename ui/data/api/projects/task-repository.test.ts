import { describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import { ProjectRepository } from "./project-repository";
import { boardColumnOfStatus, TaskRepository } from "./task-repository";

describe("TaskRepository", () => {
  useNativeWorkspace();
  const tasks = new TaskRepository();
  const project = () => new ProjectRepository().create({ name: "P" });

  it("creates a task with its defaults and reads it back", async () => {
    const { id: projectId } = await project();
    const before = Date.now();
    const task = await tasks.create({ projectId, title: "Write", status: "done", metadata: { difficulty: "hard" } });
    expect(task).toMatchObject({
      id: expect.stringMatching(/^task-/),
      description: "",
      status: "done",
      priority: "medium",
      owner: "",
      parentId: null,
      startDate: null,
      dueDate: null,
      completedAt: null,
      impactScore: null,
      effortPoints: null,
      groupField: "",
      metadata: { difficulty: "hard" },
    });
    expect(task.sortOrder).toBeGreaterThanOrEqual(before);
    expect(await tasks.getById(task.id)).toEqual(task);
    await expect(tasks.update("task-missing", {})).rejects.toThrow("Task task-missing not found");
  });

  it("follows the status with the completion time unless the patch sets it", async () => {
    const { id: projectId } = await project();
    const task = await tasks.create({ projectId, title: "T", owner: "Ana", dueDate: "2024-06-01", impactScore: 3 });

    const done = await tasks.update(task.id, { status: "done" });
    expect(done.completedAt).toEqual(expect.any(String));
    const stillDone = await tasks.update(task.id, { status: "done", title: "T2" });
    expect(stillDone.completedAt).toBe(done.completedAt);
    const reopened = await tasks.update(task.id, { status: "todo" });
    expect(reopened.completedAt).toBeNull();
    const given = await tasks.update(task.id, { completedAt: "2020-01-01T00:00:00.000Z" });
    expect(given.completedAt).toBe("2020-01-01T00:00:00.000Z");

    const cleared = await tasks.update(task.id, { dueDate: null, owner: null, impactScore: null });
    expect(cleared).toMatchObject({ dueDate: null, owner: "Ana", impactScore: null });

    const moved = await tasks.moveToStatus(task.id, "done", 5);
    expect(moved).toMatchObject({ status: "done", sortOrder: 5 });
    expect(moved.completedAt).toBe(moved.updatedAt);
    // A reorder within Done used to stamp a new completion time.
    const reordered = await tasks.moveToStatus(task.id, "done", 7);
    expect(reordered).toMatchObject({ sortOrder: 7, completedAt: moved.completedAt });
    expect((await tasks.moveToStatus(task.id, "in_review", 6)).completedAt).toBeNull();
  });

  it("lists a project's tasks by status text, then sort order", async () => {
    const { id: projectId } = await project();
    const statuses = ["todo", "in_review", "in_progress", "done", "cancelled", "blocked"] as const;
    for (const [index, status] of statuses.entries()) {
      await tasks.create({ projectId, title: `${status}-b`, status, sortOrder: 20 + index });
      await tasks.create({ projectId, title: `${status}-a`, status, sortOrder: index });
    }
    const titles = (await tasks.listByProject(projectId)).map((task) => task.title);
    expect(titles).toEqual([
      "blocked-a",
      "blocked-b",
      "cancelled-a",
      "cancelled-b",
      "done-a",
      "done-b",
      "in_progress-a",
      "in_progress-b",
      "in_review-a",
      "in_review-b",
      "todo-a",
      "todo-b",
    ]);
    expect(await tasks.listByProject()).toHaveLength(12);
  });
});

describe("boardColumnOfStatus", () => {
  it.each([
    ["todo", "todo"],
    ["in_progress", "in_progress"],
    ["in_review", "in_progress"],
    ["done", "done"],
    ["blocked", "in_progress"],
    ["cancelled", "todo"],
    ["someday", "someday"],
  ])("puts status %s in board column %s", (status, column) => {
    expect(boardColumnOfStatus(status)).toBe(column);
  });
});
