// SCQA entries (table `scqa_entries`): the 26 texts of one SCQA framework
// instance, at most one entry per instance.
import { scqaTextFields, type ScqaEntry, type ScqaTextField } from "../../types/records";
import { createId, nowIso, textOr } from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory } from "../executor";

export interface CreateScqaEntryInput {
  frameworkInstanceId: string;
  projectId: string;
}

export type UpdateScqaEntryInput = { [K in ScqaTextField]?: string | null };

const snake = (field: string) => field.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
const textColumns = scqaTextFields.map(snake);
const columns = ["id", "project_id", "framework_instance_id", "created_at", "updated_at", ...textColumns].join(", ");
const byId = `SELECT ${columns} FROM scqa_entries WHERE id = $1 LIMIT 1`;

export function mapScqaEntry(row: DbRow): ScqaEntry {
  const entry = {
    id: String(row.id),
    projectId: textOr(row.project_id),
    frameworkInstanceId: textOr(row.framework_instance_id),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
  } as ScqaEntry;
  scqaTextFields.forEach((field, index) => {
    entry[field] = textOr(row[textColumns[index]!]);
  });
  return entry;
}

export class ScqaRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async listByProjectId(projectId: string): Promise<ScqaEntry[]> {
    const db = await this.executorFactory();
    const rows = await db.select(`SELECT ${columns} FROM scqa_entries WHERE project_id = $1 ORDER BY created_at ASC`, [
      projectId,
    ]);
    return rows.map(mapScqaEntry);
  }

  async getByFrameworkInstanceId(id: string): Promise<ScqaEntry | null> {
    const db = await this.executorFactory();
    const rows = await db.select(`SELECT ${columns} FROM scqa_entries WHERE framework_instance_id = $1 LIMIT 1`, [id]);
    return rows[0] ? mapScqaEntry(rows[0]) : null;
  }

  // A second entry for the same framework instance is refused by the database.
  async create(input: CreateScqaEntryInput): Promise<ScqaEntry> {
    const db = await this.executorFactory();
    const id = createId("scqa");
    const now = nowIso();
    const values = [id, input.projectId, input.frameworkInstanceId, now, now, ...textColumns.map(() => "")];
    const placeholders = values.map((_, index) => `$${index + 1}`).join(", ");
    await db.execute(`INSERT INTO scqa_entries (${columns}) VALUES (${placeholders})`, values);
    const rows = await db.select(byId, [id]);
    if (!rows[0]) throw new Error("Failed to create SCQA entry");
    return mapScqaEntry(rows[0]);
  }

  async update(id: string, patch: UpdateScqaEntryInput): Promise<ScqaEntry> {
    const db = await this.executorFactory();
    const before = await db.select(byId, [id]);
    if (!before[0]) throw new Error(`SCQA entry ${id} not found`);
    const current = mapScqaEntry(before[0]);
    const assignments = textColumns.map((column, index) => `${column} = $${index + 2}`).join(", ");
    await db.execute(`UPDATE scqa_entries SET ${assignments}, updated_at = $${textColumns.length + 2} WHERE id = $1`, [
      id,
      ...scqaTextFields.map((field) => patch[field] ?? current[field]),
      nowIso(),
    ]);
    const after = await db.select(byId, [id]);
    if (!after[0]) throw new Error(`SCQA entry ${id} not found after update`);
    return mapScqaEntry(after[0]);
  }
}
