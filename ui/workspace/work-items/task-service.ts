// The task operations every work-item view uses, over the data layer's task
// repository, and the progression actions they report. Reports are never
// awaited and never fail the change they describe.
//
// Completion: reaching done stamps completedAt, and a task that stays done
// keeps its stored completion time (a reorder within Done must not rewrite it);
// leaving done clears it and stamps metadata.lastReopenedAt.
import {
  hasField,
  nowIso,
  reportAction,
  TaskRepository,
  type ActionRecorder,
  type ActionRequest,
  type CreateTaskInput,
  type JsonObject,
  type Task,
  type TaskStatus,
  type UpdateTaskInput,
} from "../../data";
import { statusLabel, taskStatuses } from "./kanban-columns";
import { readDifficulty, workItemTypeOf } from "./work-item-metadata";

export const taskTitleRequired = "Task title is required";
const taskNotFound = (id: string) => `Task ${id} not found`;
const reopenWindowMs = 86_400_000;

export interface KanbanStatusGroup {
  id: TaskStatus;
  title: string;
  tasks: Task[];
}

export interface TaskServiceDependencies {
  repository?: TaskRepository;
  // Defaults to the recorder the momentum service registered.
  recordAction?: ActionRecorder;
  now?: () => string;
}

const normalizedContent = (task: Pick<Task, "title" | "description">) =>
  `${task.title}\n${task.description}`.trim().toLowerCase();

export class TaskService {
  private readonly repository: TaskRepository;
  private readonly now: () => string;

  constructor(private readonly dependencies: TaskServiceDependencies = {}) {
    this.repository = dependencies.repository ?? new TaskRepository();
    this.now = dependencies.now ?? nowIso;
  }

  listTasks(projectId: string): Promise<Task[]> {
    return this.repository.listByProject(projectId);
  }

  async createTask(input: CreateTaskInput): Promise<Task> {
    const title = input.title.trim();
    if (!title) throw new Error(taskTitleRequired);
    const given = input.metadata ?? {};
    const metadata: JsonObject = {
      ...given,
      difficulty: readDifficulty(given.difficulty),
      difficultyUpdatedAt: typeof given.difficultyUpdatedAt === "string" ? given.difficultyUpdatedAt : this.now(),
    };
    const task = await this.repository.create({ ...input, title, metadata });
    this.report({
      action: "task_created",
      entityId: task.id,
      projectId: task.projectId,
      occurredAt: task.createdAt,
      metadata: {
        aiGenerated: task.metadata.generatedTask === true,
        difficulty: readDifficulty(task.metadata.difficulty),
        normalizedContent: normalizedContent(task),
        priority: task.priority,
        title: task.title,
      },
    });
    return task;
  }

  async updateTask(taskId: string, patch: UpdateTaskInput): Promise<Task> {
    const stored = await this.repository.getById(taskId);
    if (!stored) throw new Error(taskNotFound(taskId));
    const now = this.now();
    const reopened = stored.status === "done" && typeof patch.status === "string" && patch.status !== "done";
    const difficultyChanged =
      Boolean(patch.metadata) &&
      hasField(patch.metadata!, "difficulty") &&
      patch.metadata!.difficulty !== stored.metadata.difficulty;
    let metadata: JsonObject | undefined;
    if (patch.metadata) {
      metadata = { ...stored.metadata, ...patch.metadata };
      if (difficultyChanged) metadata.difficultyUpdatedAt = now;
    } else if (reopened) {
      metadata = { ...stored.metadata };
    }
    if (metadata && reopened) metadata.lastReopenedAt = now;
    const status = patch.status ?? stored.status;
    const completedAt = hasField(patch, "completedAt")
      ? (patch.completedAt ?? null)
      : status === "done"
        ? stored.status === "done"
          ? (stored.completedAt ?? now)
          : now
        : null;
    const task = await this.repository.update(taskId, {
      ...patch,
      ...(metadata ? { metadata } : {}),
      completedAt,
    });
    this.reportCompletion(stored, task);
    return task;
  }

  async moveTask(taskId: string, status: TaskStatus, sortOrder: number): Promise<Task> {
    const stored = await this.repository.getById(taskId);
    if (!stored) throw new Error(taskNotFound(taskId));
    const task = await this.repository.moveToStatus(taskId, status, sortOrder);
    this.report({
      action: "work_item_moved",
      entityId: task.id,
      projectId: task.projectId,
      occurredAt: task.updatedAt,
      metadata: {
        fromStatus: stored.status ?? null,
        normalizedContent: `${task.id}|${stored.status || "unknown"}|${status}`,
        title: task.title,
        toStatus: status,
      },
    });
    this.reportCompletion(stored, task);
    return task;
  }

  async getTasksForKanban(projectId: string): Promise<KanbanStatusGroup[]> {
    const tasks = await this.listTasks(projectId);
    return taskStatuses.map((status) => ({
      id: status,
      title: statusLabel(status),
      tasks: tasks.filter((task) => task.status === status).sort((a, b) => a.sortOrder - b.sortOrder),
    }));
  }

  private reportCompletion(stored: Task, task: Task): void {
    if (stored.status === "done" || task.status !== "done" || !task.completedAt) return;
    const reopenedAt = task.metadata.lastReopenedAt;
    const finishedAt = task.completedAt ?? task.updatedAt;
    const type = workItemTypeOf(task);
    this.report({
      action: "task_completed",
      entityId: task.id,
      projectId: task.projectId,
      occurredAt: finishedAt,
      metadata: {
        aiGenerated: task.metadata.generatedTask === true,
        createdAt: task.createdAt,
        difficulty: readDifficulty(task.metadata.difficulty),
        difficultyUpdatedAt:
          typeof task.metadata.difficultyUpdatedAt === "string" ? task.metadata.difficultyUpdatedAt : null,
        dueDate: task.dueDate ?? null,
        normalizedContent: normalizedContent(task),
        priority: task.priority,
        recentlyReopened:
          typeof reopenedAt === "string" && Date.parse(task.updatedAt) - Date.parse(reopenedAt) < reopenWindowMs,
        taskAgeMs: Date.parse(finishedAt) - Date.parse(task.createdAt),
        title: task.title,
        workItemType: type,
      },
    });
    if (type === "risk") {
      this.report({
        action: "risk_reduced",
        entityId: task.id,
        projectId: task.projectId,
        occurredAt: finishedAt,
        metadata: { normalizedContent: normalizedContent(task), title: task.title },
      });
    }
  }

  private report(request: ActionRequest): void {
    reportAction(request, this.dependencies.recordAction);
  }
}

export const taskService = new TaskService();
