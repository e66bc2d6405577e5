// Small builders of tasks, artifacts and narratives for the insight tests.
import type { Task } from "../../data";
import type { PlanningNarrative } from "../planning/planning-types";
import type { ProgressArtifact } from "./progress-rows";

export function taskOf(id: string, fields: Partial<Task> = {}): Task {
  return {
    id,
    projectId: "p",
    title: `Task ${id}`,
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
    ...fields,
  };
}

export const riskOf = (id: string, fields: Partial<Task> = {}, metadata: Task["metadata"] = {}) =>
  taskOf(id, { ...fields, metadata: { workItemType: "risk", ...metadata } });

export function artifactOf(id: string, type = "kanban_board", title = `Artifact ${id}`): ProgressArtifact {
  return { id, title, type, description: "", createdAt: "2026-01-01T00:00:00.000Z" };
}

export function narrativeOf(id: string, narrative: string, updatedAt = "2026-03-01T00:00:00.000Z"): PlanningNarrative {
  return {
    id,
    frameworkId: `fw-${id}`,
    templateId: "scqa",
    title: `Narrative ${id}`,
    summary: "",
    narrative,
    updatedAt,
  };
}

// Sets process.env.TZ for the tests of a describe block.
export function zoneHooks(
  zone: string,
  hooks: { beforeAll: (fn: () => void) => void; afterAll: (fn: () => void) => void },
) {
  let previous: string | undefined;
  hooks.beforeAll(() => {
    previous = process.env.TZ;
    process.env.TZ = zone;
  });
  hooks.afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });
}
