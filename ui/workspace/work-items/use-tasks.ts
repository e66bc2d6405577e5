// Cached work-item reads and writes for pages. Reads run only inside the
// desktop shell; the kind filter picks tasks, risks or both.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { recordHistoryEvent } from "../../stores";
import { taskService } from "./task-service";
import { workItemTypeOf } from "./work-item-metadata";
import {
  createTaskMutation, createTasksMutation, taskQueryKeys, updateTaskMutation, type WorkItemKind,
} from "./task-mutations";

export function useWorkItems(projectId: string | null | undefined, kind: WorkItemKind = "all") {
  return useQuery({
    queryKey: taskQueryKeys.workItems(projectId ?? "", kind),
    queryFn: async () => {
      const tasks = await taskService.listTasks(projectId ?? "");
      return kind === "all" ? tasks : tasks.filter((task) => workItemTypeOf(task) === kind);
    },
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
