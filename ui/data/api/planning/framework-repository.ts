// Planning framework templates, instances and their section records (tables
// `framework_templates`, `framework_instances`, `framework_sections`).
//
// Built-in templates are owned by the front end: every read first brings their
// rows in line with the built-in table, and a built-in row is always shown with
// the table's texts. A user template's schema is its parsed column; a schema
// that is no JSON fails the read that maps it.
import type {
  FrameworkBundle,
  FrameworkInstance,
  FrameworkSchema,
  FrameworkSection,
  FrameworkTemplate,
} from "../../types/records";
import {
  builtinFrameworkTemplates,
  builtinTemplateById,
  type BuiltinFrameworkTemplate,
} from "./builtin-framework-templates";
import {
  createId,
  nowIso,
  parseJsonObject,
  readFlag,
  stringifyJson,
  textOr,
  textOrNull,
  type JsonObject,
} from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory, type WorkspaceDbExecutor } from "../executor";

export interface CreateFrameworkInstanceInput {
  templateId: string;
  projectId?: string | null;
  noteId?: string | null;
  title?: string;
}

export interface UpdateFrameworkSectionInput {
  content: string;
  metadata?: JsonObject | null;
}

export interface NewFrameworkSection {
  sectionKey: string;
  sortOrder: number;
}

export interface FrameworkSectionWrite {
  id: string;
  content: string;
  metadata: JsonObject;
}

const templateColumns = "id, name, description, schema, is_builtin, created_at, updated_at";
const instanceColumns = "id, template_id, project_id, note_id, title, created_at, updated_at";
const sectionColumns = "id, instance_id, section_key, content, sort_order, metadata, created_at, updated_at";

function fromBuiltin(builtin: BuiltinFrameworkTemplate, createdAt = "", updatedAt = ""): FrameworkTemplate {
  return { ...builtin, isBuiltin: true, createdAt, updatedAt };
}

export function mapTemplate(row: DbRow): FrameworkTemplate {
  const isBuiltin = readFlag(row.is_builtin);
  const builtin = isBuiltin ? builtinTemplateById(String(row.id)) : undefined;
  if (builtin) return fromBuiltin(builtin, textOr(row.created_at), textOr(row.updated_at));
  return {
    id: String(row.id),
    name: textOr(row.name),
    description: textOr(row.description),
    schema: JSON.parse(textOr(row.schema)) as FrameworkSchema,
    isBuiltin,
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
  };
}

export function mapInstance(row: DbRow): FrameworkInstance {
  return {
    id: String(row.id),
    templateId: textOr(row.template_id),
    projectId: textOrNull(row.project_id),
    noteId: textOrNull(row.note_id),
    title: textOr(row.title),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
  };
}

export function mapSection(row: DbRow): FrameworkSection {
  return {
    id: String(row.id),
    instanceId: textOr(row.instance_id),
    sectionKey: textOr(row.section_key),
    content: textOr(row.content),
    sortOrder: Number(row.sort_order ?? 0),
    metadata: parseJsonObject(row.metadata),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
  };
}

export class FrameworkRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  // Inserts a missing built-in row and rewrites one that differs from the table.
  // Two first reads may race; the insert ignores a row the other one just wrote.
  async syncBuiltinTemplates(db: WorkspaceDbExecutor, id?: string): Promise<void> {
    const targets = id === undefined ? builtinFrameworkTemplates : builtinFrameworkTemplates.filter((t) => t.id === id);
    for (const builtin of targets) {
      const schemaText = JSON.stringify(builtin.schema);
      const rows = await db.select(`SELECT ${templateColumns} FROM framework_templates WHERE id = $1 LIMIT 1`, [
        builtin.id,
      ]);
      const row = rows[0];
      const now = nowIso();
      if (!row) {
        await db.execute(
          `INSERT INTO framework_templates (${templateColumns}) VALUES ($1, $2, $3, $4, 1, $5, $5)
           ON CONFLICT(id) DO NOTHING`,
          [builtin.id, builtin.name, builtin.description, schemaText, now],
        );
      } else if (
        row.name !== builtin.name ||
        row.description !== builtin.description ||
        row.schema !== schemaText ||
        Number(row.is_builtin) !== 1
      ) {
        await db.execute(
          "UPDATE framework_templates SET name = $2, description = $3, schema = $4, is_builtin = 1, updated_at = $5 WHERE id = $1",
          [builtin.id, builtin.name, builtin.description, schemaText, now],
        );
      }
    }
  }

  async listTemplates(): Promise<FrameworkTemplate[]> {
    const db = await this.executorFactory();
    await this.syncBuiltinTemplates(db);
    const rows = await db.select(
      `SELECT ${templateColumns} FROM framework_templates ORDER BY is_builtin DESC, name ASC`,
    );
    const byId = new Map(rows.map((row) => [String(row.id), mapTemplate(row)]));
    for (const builtin of builtinFrameworkTemplates)
      if (!byId.has(builtin.id)) byId.set(builtin.id, fromBuiltin(builtin));
    return [...byId.values()].sort((a, b) =>
      a.isBuiltin === b.isBuiltin ? a.name.localeCompare(b.name) : a.isBuiltin ? -1 : 1,
    );
  }

  async getTemplateById(id: string): Promise<FrameworkTemplate | null> {
    return this.templateOn(await this.executorFactory(), id);
  }

  async listInstancesByProject(projectId: string): Promise<FrameworkBundle[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${instanceColumns} FROM framework_instances WHERE project_id = $1 ORDER BY created_at ASC`,
      [projectId],
    );
    return Promise.all(rows.map((row) => this.bundle(db, mapInstance(row))));
  }

  async getInstanceByProject(projectId: string, templateId: string): Promise<FrameworkBundle | null> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${instanceColumns} FROM framework_instances WHERE project_id = $1 AND template_id = $2
        ORDER BY created_at ASC LIMIT 1`,
      [projectId, templateId],
    );
    return rows[0] ? this.bundle(db, mapInstance(rows[0])) : null;
  }

  async getInstanceById(id: string): Promise<FrameworkBundle | null> {
    const db = await this.executorFactory();
    const rows = await db.select(`SELECT ${instanceColumns} FROM framework_instances WHERE id = $1 LIMIT 1`, [id]);
    return rows[0] ? this.bundle(db, mapInstance(rows[0])) : null;
  }

  async createInstance(input: CreateFrameworkInstanceInput): Promise<FrameworkInstance> {
    const db = await this.executorFactory();
    const id = createId("framework");
    const now = nowIso();
    await db.execute(`INSERT INTO framework_instances (${instanceColumns}) VALUES ($1, $2, $3, $4, $5, $6, $6)`, [
      id,
      input.templateId,
      input.projectId ?? null,
      input.noteId ?? null,
      input.title ?? "",
      now,
    ]);
    const rows = await db.select(`SELECT ${instanceColumns} FROM framework_instances WHERE id = $1 LIMIT 1`, [id]);
    if (!rows[0]) throw new Error("Failed to create framework instance");
    return mapInstance(rows[0]);
  }

  async createSection(instanceId: string, sectionKey: string, sortOrder: number): Promise<FrameworkSection> {
    const db = await this.executorFactory();
    const id = createId("section");
    const now = nowIso();
    await db.execute(`INSERT INTO framework_sections (${sectionColumns}) VALUES ($1, $2, $3, '', $4, '{}', $5, $5)`, [
      id,
      instanceId,
      sectionKey,
      sortOrder,
      now,
    ]);
    const rows = await db.select(`SELECT ${sectionColumns} FROM framework_sections WHERE id = $1 LIMIT 1`, [id]);
    if (!rows[0]) throw new Error("Failed to create framework section");
    return mapSection(rows[0]);
  }

  // Writes the whole list in one statement, so a failure leaves none of it. A key
  // that already has a section on the instance (or repeats in the list) is
  // skipped: overlapping writers never give one key two sections. Answers the
  // sections this call wrote, in sort order.
  async createSections(instanceId: string, sections: readonly NewFrameworkSection[]): Promise<FrameworkSection[]> {
    const seen = new Set<string>();
    const rows = sections
      .filter((section) => !seen.has(section.sectionKey) && seen.add(section.sectionKey))
      .map((section) => ({ id: createId("section"), key: section.sectionKey, sortOrder: section.sortOrder }));
    if (rows.length === 0) return [];
    const db = await this.executorFactory();
    await db.execute(
      `INSERT INTO framework_sections (${sectionColumns})
       SELECT json_extract(s.value, '$.id'), $1, json_extract(s.value, '$.key'), '', json_extract(s.value, '$.sortOrder'),
              '{}', $2, $2
         FROM json_each($3) AS s
        WHERE NOT EXISTS (SELECT 1 FROM framework_sections f
                           WHERE f.instance_id = $1 AND f.section_key = json_extract(s.value, '$.key'))
        ORDER BY s.key`,
      [instanceId, nowIso(), JSON.stringify(rows)],
    );
    const written = await db.select(
      `SELECT ${sectionColumns} FROM framework_sections WHERE id IN (SELECT value FROM json_each($1)) ORDER BY sort_order ASC`,
      [JSON.stringify(rows.map((row) => row.id))],
    );
    return written.map(mapSection);
  }

  // Stores content and metadata of several sections in one statement: all of
  // them or none. Answers the sections reloaded in the order given.
  async updateSections(writes: readonly FrameworkSectionWrite[]): Promise<FrameworkSection[]> {
    if (writes.length === 0) return [];
    const db = await this.executorFactory();
    const payload = writes.map((write) => ({
      id: write.id,
      content: write.content,
      metadata: stringifyJson(write.metadata),
    }));
    await db.execute(
      `UPDATE framework_sections
          SET content = json_extract(w.value, '$.content'), metadata = json_extract(w.value, '$.metadata'), updated_at = $1
         FROM json_each($2) AS w
        WHERE framework_sections.id = json_extract(w.value, '$.id')`,
      [nowIso(), JSON.stringify(payload)],
    );
    const rows = await db.select(
      `SELECT ${sectionColumns} FROM framework_sections WHERE id IN (SELECT value FROM json_each($1))`,
      [JSON.stringify(writes.map((write) => write.id))],
    );
    const byId = new Map(rows.map((row) => [String(row.id), mapSection(row)]));
    return writes.map((write) => {
      const section = byId.get(write.id);
      if (!section) throw new Error(`Framework section ${write.id} not found`);
      return section;
    });
  }

  async updateSection(id: string, patch: UpdateFrameworkSectionInput): Promise<FrameworkSection> {
    const db = await this.executorFactory();
    await db.execute("UPDATE framework_sections SET content = $2, metadata = $3, updated_at = $4 WHERE id = $1", [
      id,
      patch.content,
      stringifyJson(patch.metadata ?? {}),
      nowIso(),
    ]);
    const rows = await db.select(`SELECT ${sectionColumns} FROM framework_sections WHERE id = $1 LIMIT 1`, [id]);
    if (!rows[0]) throw new Error(`Framework section ${id} not found`);
    return mapSection(rows[0]);
  }

  // The instance alone without its bundle, or null.
  async findInstance(id: string): Promise<FrameworkInstance | null> {
    const db = await this.executorFactory();
    const rows = await db.select(`SELECT ${instanceColumns} FROM framework_instances WHERE id = $1 LIMIT 1`, [id]);
    return rows[0] ? mapInstance(rows[0]) : null;
  }

  async listInstanceIdsByProject(projectId: string): Promise<string[]> {
    const db = await this.executorFactory();
    const rows = await db.select("SELECT id FROM framework_instances WHERE project_id = $1 ORDER BY created_at ASC", [
      projectId,
    ]);
    return rows.map((row) => String(row.id));
  }

  // One statement: the schema's cascade takes the sections and the SCQA entry
  // with the instance, so a failed delete leaves the framework whole and a
  // successful one leaves nothing of it.
  async deleteInstance(id: string): Promise<void> {
    await this.deleteInstances([id]);
  }

  async deleteInstances(ids: readonly string[]): Promise<void> {
    if (ids.length === 0) return;
    const db = await this.executorFactory();
    await db.execute("DELETE FROM framework_instances WHERE id IN (SELECT value FROM json_each($1))", [
      JSON.stringify(ids),
    ]);
  }

  private async templateOn(db: WorkspaceDbExecutor, id: string): Promise<FrameworkTemplate | null> {
    await this.syncBuiltinTemplates(db, id);
    const rows = await db.select(`SELECT ${templateColumns} FROM framework_templates WHERE id = $1 LIMIT 1`, [id]);
    if (rows[0]) return mapTemplate(rows[0]);
    const builtin = builtinTemplateById(id);
    return builtin ? fromBuiltin(builtin) : null;
  }

  private async bundle(db: WorkspaceDbExecutor, instance: FrameworkInstance): Promise<FrameworkBundle> {
    const [template, sectionRows] = await Promise.all([
      this.templateOn(db, instance.templateId),
      db.select(`SELECT ${sectionColumns} FROM framework_sections WHERE instance_id = $1 ORDER BY sort_order ASC`, [
        instance.id,
      ]),
    ]);
    if (!template) throw new Error(`Framework template ${instance.templateId} not found`);
    return { instance, template, sections: sectionRows.map(mapSection) };
  }
}
