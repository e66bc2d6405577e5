// Cache behaviour of the work-item writes, kept apart from React so it can be
// exercised with a bare QueryClient. After every create or update each written
// task goes into the activity history, then the project's task reads, the
// project list and the momentum reads are refreshed.
import type { MutationOptions, QueryClient } from "@tanstack/react-query";
import {
  momentumKeyPrefixes,
  queryKeyPrefixes,
  queryKeys,
  type CreateTaskInput,
  type Task,
  type UpdateTaskInput,
} from "../../data";
import type { WorkItemType } from "./artifacts";
import type { TaskService } from "./task-service";

export type WorkItemKind = WorkItemType | "all";

export const taskQueryKeys = {
  project: (projectId: string) => queryKeys.tasks(projectId),
};

export interface TaskHistoryEvent {
  action: "created" | "updated";
  entityType: "task";
  entityId: string;
  projectId: string;
  timestamp: string;
  title: string;
}

export type TaskHistoryRecorder = (event: TaskHistoryEvent) => void;

const refreshedKeys = (projectId: string): readonly (readonly unknown[])[] => [
  taskQueryKeys.project(projectId),
  queryKeyPrefixes.projects,
  ...momentumKeyPrefixes,
];

async function afterWrite(
  client: QueryClient,
  record: TaskHistoryRecorder,
  action: TaskHistoryEvent["action"],
  tasks: readonly Task[],
): Promise<void> {
  for (const task of tasks) {
    record({
      action,
      entityType: "task",
      entityId: task.id,
      projectId: task.projectId,
      title: task.title,
      timestamp: action === "created" ? task.createdAt : task.updatedAt,
    });
  }
  const projects = [...new Set(tasks.map((task) => task.projectId))];
  const keys = projects.flatMap((projectId, index) =>
    index === 0 ? refreshedKeys(projectId) : [taskQueryKeys.project(projectId)],
  );
  await Promise.all(keys.map((queryKey) => client.invalidateQueries({ queryKey })));
}

export function createTaskMutation(
  client: QueryClient,
  service: TaskService,
  record: TaskHistoryRecorder,
): MutationOptions<Task, unknown, CreateTaskInput> {
  return {
    mutationFn: (input) => service.createTask(input),
    onSuccess: (task) => afterWrite(client, record, "created", [task]),
  };
}

// All created at once; an empty list creates nothing.
export function createTasksMutation(
  client: QueryClient,
  service: TaskService,
  record: TaskHistoryRecorder,
): MutationOptions<Task[], unknown, CreateTaskInput[]> {
  return {
    mutationFn: (inputs) => Promise.all(inputs.map((input) => service.createTask(input))),
    onSuccess: (tasks) => (tasks.length ? afterWrite(client, record, "created", tasks) : undefined),
  };
}

export interface UpdateTaskVariables {
  taskId: string;
  input: UpdateTaskInput;
}

export function updateTaskMutation(
  client: QueryClient,
  service: TaskService,
  record: TaskHistoryRecorder,
): MutationOptions<Task, unknown, UpdateTaskVariables> {
  return {
    mutationFn: ({ taskId, input }) => service.updateTask(taskId, input),
    onSuccess: (task) => afterWrite(client, record, "updated", [task]),
  };
}
