// Projects (table `projects`). The list carries the number of notes and tasks of
// each project; the metadata object is shared by several features, each owning
// its keys, so an update overlays a metadata patch on the stored object instead
// of replacing it.
import type { ExperienceMode, Project, ProjectStatus } from "../../types/records";
import { createId, nowIso, parseJsonObject, stringifyJson, textOr, type JsonObject } from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory } from "../executor";

export interface CreateProjectInput {
  name: string;
  description?: string;
  status?: ProjectStatus;
  experienceMode?: ExperienceMode;
  metadata?: JsonObject;
}

export interface UpdateProjectInput {
  name?: string | null;
  description?: string | null;
  status?: ProjectStatus | null;
  experienceMode?: ExperienceMode | null;
  metadata?: JsonObject | null;
}

const columns = "id, name, description, status, experience_mode, created_at, updated_at, metadata";

export function mapProject(row: DbRow): Project {
  const project: Project = {
    id: String(row.id),
    name: textOr(row.name),
    description: textOr(row.description),
    status: textOr(row.status, "active") as ProjectStatus,
    experienceMode: row.experience_mode === "momentum" ? "momentum" : "standard",
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
    metadata: parseJsonObject(row.metadata),
  };
  if ("note_count" in row) project.noteCount = Number(row.note_count ?? 0) || 0;
  if ("task_count" in row) project.taskCount = Number(row.task_count ?? 0) || 0;
  return project;
}

export class ProjectRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async list(): Promise<Project[]> {
    const db = await this.executorFactory();
    // Each count is its own lookup in the project's index: joining both tables
    // at once would pair every note with every task before counting.
    const rows = await db.select(
      `SELECT p.id, p.name, p.description, p.status, p.experience_mode, p.created_at, p.updated_at, p.metadata,
              (SELECT COUNT(*) FROM notes n WHERE n.project_id = p.id) AS note_count,
              (SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id) AS task_count
         FROM projects p
        ORDER BY p.updated_at DESC`,
    );
    return rows.map(mapProject);
  }

  async getById(id: string): Promise<Project | null> {
    const db = await this.executorFactory();
    const rows = await db.select(`SELECT ${columns} FROM projects WHERE id = $1 LIMIT 1`, [id]);
    return rows[0] ? mapProject(rows[0]) : null;
  }

  async create(input: CreateProjectInput): Promise<Project> {
    const db = await this.executorFactory();
    const id = createId("project");
    const now = nowIso();
    await db.execute(`INSERT INTO projects (${columns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`, [
      id,
      input.name,
      input.description ?? "",
      input.status ?? "active",
      input.experienceMode ?? "standard",
      now,
      now,
      stringifyJson(input.metadata ?? {}),
    ]);
    const rows = await db.select(`SELECT ${columns} FROM projects WHERE id = $1 LIMIT 1`, [id]);
    if (!rows[0]) throw new Error("Failed to create project");
    return mapProject(rows[0]);
  }

  async update(id: string, patch: UpdateProjectInput): Promise<Project> {
    const db = await this.executorFactory();
    const select = `SELECT ${columns} FROM projects WHERE id = $1 LIMIT 1`;
    const before = await db.select(select, [id]);
    if (!before[0]) throw new Error(`Project ${id} not found`);
    const current = mapProject(before[0]);
    const metadata = patch.metadata ? { ...current.metadata, ...patch.metadata } : current.metadata;
    await db.execute(
      `UPDATE projects SET name = $2, description = $3, status = $4, experience_mode = $5, metadata = $6,
              updated_at = $7
        WHERE id = $1`,
      [
        id,
        patch.name ?? current.name,
        patch.description ?? current.description,
        patch.status ?? current.status,
        patch.experienceMode ?? current.experienceMode,
        stringifyJson(metadata),
        nowIso(),
      ],
    );
    const after = await db.select(select, [id]);
    if (!after[0]) throw new Error(`Project ${id} could not be reloaded after update`);
    return mapProject(after[0]);
  }

  // The schema's foreign keys take the project's tasks, documents, SCQA entries,
  // meeting notes, news articles and momentum rows with it, and detach its notes
  // and framework instances. Links naming the project stay.
  async delete(id: string): Promise<void> {
    const db = await this.executorFactory();
    await db.execute("DELETE FROM projects WHERE id = $1", [id]);
  }
}

const allWeekdays = [0, 1, 2, 3, 4, 5, 6];
export const weekdayLabels = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;
const defaultStreakWeekdays = [1, 2, 3, 4, 5];

// The weekdays (0 Sunday to 6 Saturday) on which a momentum project's streak
// counts, sorted and each once; Monday to Friday when nothing usable is stored.
export function streakActiveWeekdays(metadata: JsonObject): number[] {
  const stored = metadata.momentumStreakActiveWeekdays;
  if (!Array.isArray(stored)) return [...defaultStreakWeekdays];
  const days = allWeekdays.filter((day) => stored.some((value) => value === day));
  return days.length > 0 ? days : [...defaultStreakWeekdays];
}

export function sameWeekdays(left: readonly number[], right: readonly number[]): boolean {
  const a = new Set(left);
  const b = new Set(right);
  return a.size === b.size && [...a].every((day) => b.has(day));
}
