// A task record for tests that need only a few of its fields: a to-do of
// medium priority in "project-1", with every other field empty.
import type { Task } from "../data";

export function taskRecord(id: string, patch: Partial<Task> = {}): Task {
  return {
    id,
    projectId: "project-1",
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
    ...patch,
  };
}
