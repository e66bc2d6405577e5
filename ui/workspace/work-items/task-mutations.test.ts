import { MutationObserver, QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import type { Task } from "../../data";
import type { TaskService } from "./task-service";
import { createTaskMutation, createTasksMutation, updateTaskMutation, type TaskHistoryEvent } from "./task-mutations";

const task = (id: string, overrides: Partial<Task> = {}) =>
  ({
    id,
    projectId: "project-1",
    title: `Task ${id}`,
    createdAt: "2024-05-01T00:00:00.000Z",
    updatedAt: "2024-05-02T00:00:00.000Z",
    ...overrides,
  }) as Task;

describe("work-item mutations", () => {
  it("records each written task and refreshes the task, project and momentum reads", async () => {
    const client = new QueryClient();
    const events: TaskHistoryEvent[] = [];
    const record = (event: TaskHistoryEvent) => events.push(event);
    let created = 0;
    const service = {
      createTask: async () => task(`t${(created += 1)}`),
      updateTask: async (id: string) => task(id, { title: "Edited" }),
    } as unknown as TaskService;
    const keys = [
      ["tasks", "project-1", "risk"],
      ["projects"],
      ["progression-profile", "user", "u"],
      ["reward-vault", "u"],
      ["report-inbox", "u"],
      ["tasks", "project-2", "all"],
    ];
    for (const key of keys) client.setQueryData(key, {});

    await new MutationObserver(client, createTaskMutation(client, service, record)).mutate({
      projectId: "project-1",
      title: "x",
    });
    expect(keys.map((key) => client.getQueryState(key)?.isInvalidated)).toEqual([true, true, true, true, true, false]);
    await new MutationObserver(client, createTasksMutation(client, service, record)).mutate([
      { projectId: "project-1", title: "a" },
      { projectId: "project-1", title: "b" },
    ]);
    await new MutationObserver(client, createTasksMutation(client, service, record)).mutate([]);
    await new MutationObserver(client, updateTaskMutation(client, service, record)).mutate({ taskId: "t9", input: {} });
    expect(
      events.map((event) => `${event.action}:${event.entityId}:${event.title}:${event.timestamp.slice(0, 10)}`),
    ).toEqual([
      "created:t1:Task t1:2024-05-01",
      "created:t2:Task t2:2024-05-01",
      "created:t3:Task t3:2024-05-01",
      "updated:t9:Edited:2024-05-02",
    ]);
    expect(events[0]).toMatchObject({ entityType: "task", projectId: "project-1" });
  });
});
