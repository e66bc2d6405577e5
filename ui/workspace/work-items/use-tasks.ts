// Cached work-item reads and writes for pages. Reads run only inside the
// desktop shell; the kind filter picks tasks, risks or both from the project's
// one cached task list (the one the workspace reads share).
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { projectTasksQuery, type Task } from "../../data";
import { recordHistoryEvent } from "../../stores";
import { taskService } from "./task-service";
import type { WorkItemType } from "./artifacts";
import { workItemTypeOf } from "./work-item-metadata";
import { createTaskMutation, createTasksMutation, updateTaskMutation, type WorkItemKind } from "./task-mutations";

// One filter per kind, made once, so a filtered list changes only with the tasks.
const ofKind = new Map<WorkItemType, (tasks: Task[]) => Task[]>();
function kindFilter(kind: WorkItemKind): ((tasks: Task[]) => Task[]) | undefined {
  if (kind === "all") return undefined;
  let filter = ofKind.get(kind);
  if (!filter) {
    filter = (tasks) => tasks.filter((task) => workItemTypeOf(task) === kind);
    ofKind.set(kind, filter);
  }
  return filter;
}

export function useWorkItems(projectId: string | null | undefined, kind: WorkItemKind = "all") {
  return useQuery({
    ...projectTasksQuery(projectId ?? ""),
    select: kindFilter(kind),
    enabled: Boolean(projectId) && isDesktopShell(),
  });
}

export function useCreateTask() {
  return useMutation(createTaskMutation(useQueryClient(), taskService, recordHistoryEvent));
}

export function useCreateTasks() {
  return useMutation(createTasksMutation(useQueryClient(), taskService, recordHistoryEvent));
}

export function useUpdateTask() {
  return useMutation(updateTaskMutation(useQueryClient(), taskService, recordHistoryEvent));
}
