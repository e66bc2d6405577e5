import { describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import { getWorkspaceDbExecutor, type WorkspaceDbExecutor } from "../executor";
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

  it("reads thousands of tasks in pages, each task once and in order, while a page's rows change", async () => {
    const { id: projectId } = await project();
    const { id: otherId } = await project();
    const db = await getWorkspaceDbExecutor();
    const statuses = ["todo", "done", "blocked", "in_progress"];
    const insert = (id: string, project: string, i: number) => ({
      query:
        "INSERT INTO tasks (id, project_id, title, status, sort_order, created_at, updated_at) VALUES ($1, $2, $1, $3, $4, $5, $5)",
      bindValues: [
        id,
        project,
        statuses[i % 4] ?? "todo",
        i % 7,
        `2026-01-01T00:00:${String(i % 60).padStart(2, "0")}Z`,
      ],
    });
    await db.executeBatch(Array.from({ length: 5200 }, (_, i) => insert(`t${i}`, projectId, i)));
    await db.executeBatch([insert("other", otherId, 1)]);
    // Between the first page and the second: one task of a later page moves to
    // the front, and one of the first page is written anew (a new rowid).
    const pages: number[] = [];
    const changing: WorkspaceDbExecutor = {
      execute: (query, values) => db.execute(query, values),
      executeBatch: (statements) => db.executeBatch(statements),
      async select(query, values) {
        const rows = await db.select(query, values);
        pages.push(rows.length);
        if (pages.length === 1) {
          await db.execute("UPDATE tasks SET status = 'blocked', sort_order = -1 WHERE id = 't5000'");
          await db.execute(
            "INSERT OR REPLACE INTO tasks (id, project_id, title, status, sort_order, created_at, updated_at) VALUES ('t3', $1, 'again', 'blocked', -1, 'x', 'x')",
            [projectId],
          );
        }
        return rows as never;
      },
    };

    const read = await new TaskRepository(async () => changing).listByProject(projectId);

    expect(pages).toEqual([2500, 2500, 201]);
    const sorted = await db.select<{ id: string }>(
      "SELECT id FROM tasks WHERE project_id = $1 ORDER BY status, sort_order, updated_at DESC, rowid",
      [projectId],
    );
    expect(read.map((task) => task.id)).toEqual(sorted.map((row) => row.id));
    expect(read.slice(0, 2).map((task) => [task.id, task.title])).toEqual([
      ["t3", "again"],
      ["t5000", "t5000"],
    ]);
    const all = await tasks.listByProject();
    expect(all).toHaveLength(5201);
    const times = all.map((task) => task.updatedAt);
    expect(times).toEqual([...times].sort().reverse());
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
