import { describe, expect, it } from "vitest";
import { ProjectRepository, type ActionRequest } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { TaskService, taskTitleRequired } from "./task-service";

async function setUp(now?: () => string) {
  const actions: ActionRequest[] = [];
  const service = new TaskService({ recordAction: (request) => actions.push(request), now });
  const { id: projectId } = await new ProjectRepository().create({ name: "P" });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { actions, service, projectId, settle };
}

describe("TaskService", () => {
  useNativeWorkspace();

  it("creates a task with a trimmed title and a difficulty, and reports it", async () => {
    const { actions, service, projectId, settle } = await setUp();
    await expect(service.createTask({ projectId, title: "   " })).rejects.toThrow(taskTitleRequired);
    const task = await service.createTask({
      projectId,
      title: "  Ship It ",
      description: "Release NOTES",
      metadata: { difficulty: "extreme", generatedTask: true },
    });
    expect(task).toMatchObject({
      title: "Ship It",
      metadata: { difficulty: "medium", difficultyUpdatedAt: expect.any(String) },
    });
    await settle();
    expect(actions).toEqual([
      {
        action: "task_created",
        entityId: task.id,
        projectId,
        occurredAt: task.createdAt,
        metadata: {
          aiGenerated: true,
          difficulty: "medium",
          normalizedContent: "ship it\nrelease notes",
          priority: "medium",
          title: "Ship It",
        },
      },
    ]);
  });

  it("reports a completion, stamps a reopening and marks a quick second completion", async () => {
    const { actions, service, projectId, settle } = await setUp();
    const task = await service.createTask({ projectId, title: "Risky", metadata: { workItemType: "risk" } });
    const done = await service.updateTask(task.id, { status: "done" });
    expect(done.completedAt).toEqual(expect.any(String));
    const edited = await service.updateTask(task.id, { title: "Risky!" });
    expect(edited.completedAt).toBe(done.completedAt);
    const reopened = await service.updateTask(task.id, { status: "in_progress" });
    expect(reopened).toMatchObject({ completedAt: null, metadata: { lastReopenedAt: expect.any(String) } });
    await service.updateTask(task.id, { status: "done" });
    await settle();
    const completions = actions.filter((action) => action.action === "task_completed");
    expect(completions.map((action) => action.metadata?.recentlyReopened)).toEqual([false, true]);
    expect(completions[0]?.metadata).toMatchObject({ workItemType: "risk", dueDate: null, difficulty: "medium" });
    expect(actions.filter((action) => action.action === "risk_reduced")).toHaveLength(2);
    await expect(service.updateTask("task-missing", {})).rejects.toThrow("Task task-missing not found");
  });

  it("does not count a reopening older than a day as recent", async () => {
    let clock = "2020-01-01T00:00:00.000Z";
    const { actions, service, projectId, settle } = await setUp(() => clock);
    const task = await service.createTask({ projectId, title: "Old" });
    await service.updateTask(task.id, { status: "done" });
    await service.updateTask(task.id, { status: "todo" });
    clock = new Date().toISOString();
    await service.updateTask(task.id, { status: "done" });
    await settle();
    expect(
      actions.filter((action) => action.action === "task_completed").map((action) => action.metadata?.recentlyReopened),
    ).toEqual([false, false]);
  });

  it("overlays patch metadata and stamps a difficulty change", async () => {
    const { service, projectId } = await setUp(() => "2030-01-01T00:00:00.000Z");
    const task = await service.createTask({
      projectId,
      title: "T",
      metadata: { difficulty: "easy", difficultyUpdatedAt: "x", keep: 1 },
    });
    const same = await service.updateTask(task.id, { metadata: { difficulty: "easy", note: "n" } });
    expect(same.metadata).toMatchObject({ difficulty: "easy", difficultyUpdatedAt: "x", keep: 1, note: "n" });
    const harder = await service.updateTask(task.id, { metadata: { difficulty: "hard" } });
    expect(harder.metadata).toMatchObject({
      difficulty: "hard",
      difficultyUpdatedAt: "2030-01-01T00:00:00.000Z",
      keep: 1,
    });
  });

  it("moves a task, reports the move and keeps the completion time of a move within Done", async () => {
    const { actions, service, projectId, settle } = await setUp();
    const task = await service.createTask({ projectId, title: "Card" });
    const done = await service.moveTask(task.id, "done", 10);
    expect(done).toMatchObject({ status: "done", sortOrder: 10, completedAt: expect.any(String) });
    // A reorder within Done used to rewrite the stored completion time.
    await new Promise((resolve) => setTimeout(resolve, 5));
    const reordered = await service.moveTask(task.id, "done", 20);
    expect(reordered).toMatchObject({ sortOrder: 20, completedAt: done.completedAt });
    await settle();
    expect(
      actions
        .filter((action) => action.action === "work_item_moved")
        .map((action) => action.metadata?.normalizedContent),
    ).toEqual([`${task.id}|todo|done`, `${task.id}|done|done`]);
    expect(actions.filter((action) => action.action === "task_completed")).toHaveLength(1);
  });

  it("groups a project's tasks by each stored status in sortOrder", async () => {
    const { service, projectId } = await setUp();
    await service.createTask({ projectId, title: "B", status: "blocked", sortOrder: 2 });
    await service.createTask({ projectId, title: "A", status: "blocked", sortOrder: 1 });
    await service.createTask({ projectId, title: "C", status: "todo" });
    const groups = await service.getTasksForKanban(projectId);
    expect(
      groups.map((group) => `${group.id}:${group.title}:${group.tasks.map((task) => task.title).join("")}`),
    ).toEqual([
      "todo:To Do:C",
      "in_progress:In Progress:",
      "in_review:In Review:",
      "done:Done:",
      "blocked:Blocked:AB",
      "cancelled:Cancelled:",
    ]);
  });
});
