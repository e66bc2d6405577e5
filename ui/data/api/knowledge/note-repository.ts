// Notes (table `notes`), inside a project or outside every project. A note's
// metadata is replaced whole on update; the knowledge base owns its keys.
import type { Note } from "../../types/records";
import {
  createId,
  hasField,
  nowIso,
  parseJsonObject,
  stringifyJson,
  textOr,
  textOrNull,
  type JsonObject,
} from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory } from "../executor";

export interface CreateNoteInput {
  title: string;
  content?: string;
  projectId?: string | null;
  metadata?: JsonObject;
}

export interface UpdateNoteInput {
  title?: string | null;
  content?: string | null;
  // Written whenever given: null moves the note out of its project.
  projectId?: string | null;
  metadata?: JsonObject | null;
}

const columns = "id, title, content, project_id, created_at, updated_at, metadata";
const byId = `SELECT ${columns} FROM notes WHERE id = $1 LIMIT 1`;

export function mapNote(row: DbRow): Note {
  return {
    id: String(row.id),
    title: textOr(row.title),
    content: textOr(row.content),
    projectId: textOrNull(row.project_id),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
    metadata: parseJsonObject(row.metadata),
  };
}

export class NoteRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async list(projectId?: string | null): Promise<Note[]> {
    const db = await this.executorFactory();
    const rows = projectId
      ? await db.select(`SELECT ${columns} FROM notes WHERE project_id = $1 ORDER BY updated_at DESC`, [projectId])
      : await db.select(`SELECT ${columns} FROM notes ORDER BY updated_at DESC`);
    return rows.map(mapNote);
  }

  async getById(id: string): Promise<Note | null> {
    const db = await this.executorFactory();
    const rows = await db.select(byId, [id]);
    return rows[0] ? mapNote(rows[0]) : null;
  }

  async create(input: CreateNoteInput): Promise<Note> {
    const db = await this.executorFactory();
    const id = createId("note");
    const now = nowIso();
    await db.execute(`INSERT INTO notes (${columns}) VALUES ($1, $2, $3, $4, $5, $6, $7)`, [
      id,
      input.title,
      input.content ?? "",
      input.projectId ?? null,
      now,
      now,
      stringifyJson(input.metadata ?? {}),
    ]);
    const rows = await db.select(byId, [id]);
    if (!rows[0]) throw new Error("Failed to create note");
    return mapNote(rows[0]);
  }

  async update(id: string, patch: UpdateNoteInput): Promise<Note> {
    const db = await this.executorFactory();
    const before = await db.select(byId, [id]);
    if (!before[0]) throw new Error(`Note ${id} not found`);
    const current = mapNote(before[0]);
    await db.execute(
      "UPDATE notes SET title = $2, content = $3, project_id = $4, metadata = $5, updated_at = $6 WHERE id = $1",
      [
        id,
        patch.title ?? current.title,
        patch.content ?? current.content,
        hasField(patch, "projectId") ? (patch.projectId ?? null) : current.projectId,
        stringifyJson(patch.metadata ?? current.metadata),
        nowIso(),
      ],
    );
    const after = await db.select(byId, [id]);
    if (!after[0]) throw new Error(`Note ${id} could not be reloaded after update`);
    return mapNote(after[0]);
  }

  async delete(id: string): Promise<void> {
    const db = await this.executorFactory();
    await db.execute("DELETE FROM notes WHERE id = $1", [id]);
  }
}
