// Tasks and risks of a project (table `tasks`) and the status vocabulary that
// every task view shares. `completedAt` follows the status unless a patch sets
// it: reaching done keeps an earlier completion time or takes now, leaving done
// clears it.
import type { Task, TaskPriority, TaskStatus } from "../../types/records";
import {
  createId,
  hasField,
  nowIso,
  numberOrNull,
  parseJsonObject,
  stringifyJson,
  textOr,
  textOrNull,
  type JsonObject,
} from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory } from "../executor";

export const taskStatusLabels: Record<TaskStatus, string> = {
  todo: "To Do",
  in_progress: "In Progress",
  in_review: "In Review",
  done: "Done",
  blocked: "Blocked",
  cancelled: "Cancelled",
};

export const boardColumns = ["todo", "in_progress", "done"] as const;
export type BoardColumn = (typeof boardColumns)[number];

const columnOfStatus: Record<TaskStatus, BoardColumn> = {
  todo: "todo",
  in_progress: "in_progress",
  in_review: "in_progress",
  done: "done",
  blocked: "in_progress",
  cancelled: "todo",
};

export function boardColumnOfStatus(status: string): string {
  return columnOfStatus[status as TaskStatus] ?? status;
}

export interface CreateTaskInput {
  projectId: string;
  title: string;
  description?: string;
  status?: TaskStatus;
  priority?: TaskPriority;
  owner?: string;
  parentId?: string | null;
  startDate?: string | null;
  dueDate?: string | null;
  impactScore?: number | null;
  effortPoints?: number | null;
  sortOrder?: number;
  groupField?: string;
  metadata?: JsonObject;
}

export type UpdateTaskInput = {
  [K in Exclude<keyof Task, "id" | "projectId" | "createdAt" | "updatedAt">]?: Task[K] | null;
};

const columns =
  "id, project_id, title, description, status, priority, owner, parent_id, start_date, due_date, completed_at, " +
  "impact_score, effort_points, sort_order, group_field, created_at, updated_at, metadata";
const byId = `SELECT ${columns} FROM tasks WHERE id = $1 LIMIT 1`;
const taskPageSize = 2500;

// The orders SQLite gave the reads: text compares byte for byte, which for
// these ASCII columns is the code unit order of `<`.
const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
const inBoardOrder = (a: Task, b: Task) =>
  compareText(a.status, b.status) || a.sortOrder - b.sortOrder || compareText(b.updatedAt, a.updatedAt);
const latestFirst = (a: Task, b: Task) => compareText(b.updatedAt, a.updatedAt) || a.sortOrder - b.sortOrder;

export function mapTask(row: DbRow): Task {
  return {
    id: String(row.id),
    projectId: textOr(row.project_id),
    title: textOr(row.title),
    description: textOr(row.description),
    status: textOr(row.status, "todo") as TaskStatus,
    priority: textOr(row.priority, "medium") as TaskPriority,
    owner: textOr(row.owner),
    parentId: textOrNull(row.parent_id),
    startDate: textOrNull(row.start_date),
    dueDate: textOrNull(row.due_date),
    completedAt: textOrNull(row.completed_at),
    impactScore: numberOrNull(row.impact_score),
    effortPoints: numberOrNull(row.effort_points),
    sortOrder: Number(row.sort_order ?? 0),
    groupField: textOr(row.group_field),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
    metadata: parseJsonObject(row.metadata),
  };
}

function taskValues(task: Task) {
  return [
    task.id,
    task.projectId,
    task.title,
    task.description,
    task.status,
    task.priority,
    task.owner,
    task.parentId,
    task.startDate,
    task.dueDate,
    task.completedAt,
    task.impactScore,
    task.effortPoints,
    task.sortOrder,
    task.groupField,
    task.createdAt,
    task.updatedAt,
    stringifyJson(task.metadata),
  ];
}

export class TaskRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  // Read a page of rows at a time, each page its own reply: ten thousand tasks
  // in one reply held the page for 60-100 ms while it parsed them. Pages follow
  // the rowid, which an update keeps, so every task present for the whole read
  // comes once; one replaced meanwhile is taken from its later page. The order
  // is then the one the sorted single read gave, ties in the order of writing.
  async listByProject(projectId?: string | null): Promise<Task[]> {
    const db = await this.executorFactory();
    const read = new Map<string, Task>();
    const scope = projectId ? ["project_id = $1"] : [];
    const scopeValues = projectId ? [projectId] : [];
    for (let after: number | null = null; ;) {
      const conditions = after === null ? scope : [...scope, `rowid > $${scope.length + 1}`];
      const values = after === null ? scopeValues : [...scopeValues, after];
      const where = conditions.length ? ` WHERE ${conditions.join(" AND ")}` : "";
      const rows: DbRow[] = await db.select(
        `SELECT rowid AS page_key, ${columns} FROM tasks${where} ORDER BY rowid LIMIT ${taskPageSize}`,
        values,
      );
      for (const row of rows) {
        const task = mapTask(row);
        read.delete(task.id);
        read.set(task.id, task);
      }
      if (rows.length < taskPageSize) break;
      after = Number(rows.at(-1)?.page_key);
    }
    return [...read.values()].sort(projectId ? inBoardOrder : latestFirst);
  }

  async getById(id: string): Promise<Task | null> {
    const db = await this.executorFactory();
    const rows = await db.select(byId, [id]);
    return rows[0] ? mapTask(rows[0]) : null;
  }

  // A task created as done has no completion time until it is updated.
  async create(input: CreateTaskInput): Promise<Task> {
    const db = await this.executorFactory();
    const now = nowIso();
    const task: Task = {
      id: createId("task"),
      projectId: input.projectId,
      title: input.title,
      description: input.description ?? "",
      status: input.status ?? "todo",
      priority: input.priority ?? "medium",
      owner: input.owner ?? "",
      parentId: input.parentId ?? null,
      startDate: input.startDate ?? null,
      dueDate: input.dueDate ?? null,
      completedAt: null,
      impactScore: input.impactScore ?? null,
      effortPoints: input.effortPoints ?? null,
      sortOrder: input.sortOrder ?? Date.now(),
      groupField: input.groupField ?? "",
      createdAt: now,
      updatedAt: now,
      metadata: input.metadata ?? {},
    };
    const placeholders = taskValues(task)
      .map((_, index) => `$${index + 1}`)
      .join(", ");
    await db.execute(`INSERT INTO tasks (${columns}) VALUES (${placeholders})`, taskValues(task));
    const rows = await db.select(byId, [task.id]);
    if (!rows[0]) throw new Error("Failed to create task");
    return mapTask(rows[0]);
  }

  update(id: string, patch: UpdateTaskInput): Promise<Task> {
    return this.write(id, patch, nowIso());
  }

  // A task already done keeps its completion time: a reorder within Done is not
  // a new completion.
  async moveToStatus(id: string, status: TaskStatus, sortOrder: number): Promise<Task> {
    const now = nowIso();
    const current = await this.getById(id);
    const keep = current?.status === "done" && status === "done" ? current.completedAt : null;
    return this.write(id, { status, sortOrder, completedAt: status === "done" ? (keep ?? now) : null }, now);
  }

  private async write(id: string, patch: UpdateTaskInput, now: string): Promise<Task> {
    const db = await this.executorFactory();
    const before = await db.select(byId, [id]);
    if (!before[0]) throw new Error(`Task ${id} not found`);
    const current = mapTask(before[0]);
    const status = patch.status ?? current.status;
    const completedAt = hasField(patch, "completedAt")
      ? (patch.completedAt ?? null)
      : status === "done"
        ? (current.completedAt ?? now)
        : null;
    const given = <K extends keyof UpdateTaskInput>(key: K, fallback: Task[K]) =>
      (hasField(patch, key) ? (patch[key] ?? null) : fallback) as Task[K];
    const next: Task = {
      ...current,
      title: patch.title ?? current.title,
      description: patch.description ?? current.description,
      status,
      priority: patch.priority ?? current.priority,
      owner: patch.owner ?? current.owner,
      parentId: given("parentId", current.parentId),
      startDate: given("startDate", current.startDate),
      dueDate: given("dueDate", current.dueDate),
      completedAt,
      impactScore: given("impactScore", current.impactScore),
      effortPoints: given("effortPoints", current.effortPoints),
      sortOrder: patch.sortOrder ?? current.sortOrder,
      groupField: patch.groupField ?? current.groupField,
      updatedAt: now,
      metadata: patch.metadata ?? current.metadata,
    };
    await db.execute(
      `UPDATE tasks SET title = $2, description = $3, status = $4, priority = $5, owner = $6, parent_id = $7,
              start_date = $8, due_date = $9, completed_at = $10, impact_score = $11, effort_points = $12,
              sort_order = $13, group_field = $14, updated_at = $15, metadata = $16
        WHERE id = $1`,
      [
        id,
        next.title,
        next.description,
        next.status,
        next.priority,
        next.owner,
        next.parentId,
        next.startDate,
        next.dueDate,
        next.completedAt,
        next.impactScore,
        next.effortPoints,
        next.sortOrder,
        next.groupField,
        now,
        stringifyJson(next.metadata),
      ],
    );
    const after = await db.select(byId, [id]);
    if (!after[0]) throw new Error(`Task ${id} could not be reloaded after update`);
    return mapTask(after[0]);
  }
}
