// Typed links between projects, notes, tasks and framework instances (table
// `links`). The ids are not foreign keys, so links outlive what they name until
// `deleteForEntity` removes them; one link per source, target and type.
import type { Link, LinkEntityType } from "../../types/records";
import { createId, nowIso, parseJsonObject, stringifyJson, textOr, type JsonObject } from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory } from "../executor";

export interface CreateLinkInput {
  sourceType: LinkEntityType;
  sourceId: string;
  targetType: LinkEntityType;
  targetId: string;
  linkType?: string;
  metadata?: JsonObject;
}

const columns = "id, source_type, source_id, target_type, target_id, link_type, created_at, metadata";
const ofEntity = "(source_type = $1 AND source_id = $2) OR (target_type = $1 AND target_id = $2)";

export function mapLink(row: DbRow): Link {
  return {
    id: String(row.id),
    sourceType: textOr(row.source_type) as LinkEntityType,
    sourceId: textOr(row.source_id),
    targetType: textOr(row.target_type) as LinkEntityType,
    targetId: textOr(row.target_id),
    linkType: textOr(row.link_type, "reference"),
    createdAt: textOr(row.created_at),
    metadata: parseJsonObject(row.metadata),
  };
}

export class LinkRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async listForEntity(type: LinkEntityType, id: string): Promise<Link[]> {
    const db = await this.executorFactory();
    const rows = await db.select(`SELECT ${columns} FROM links WHERE ${ofEntity} ORDER BY created_at DESC`, [type, id]);
    return rows.map(mapLink);
  }

  // A second link with the same source, target and type is refused by the
  // database and the promise rejects.
  async create(input: CreateLinkInput): Promise<Link> {
    const db = await this.executorFactory();
    const id = createId("link");
    await db.execute(`INSERT INTO links (${columns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`, [
      id,
      input.sourceType,
      input.sourceId,
      input.targetType,
      input.targetId,
      input.linkType ?? "reference",
      nowIso(),
      stringifyJson(input.metadata ?? {}),
    ]);
    const rows = await db.select(`SELECT ${columns} FROM links WHERE id = $1 LIMIT 1`, [id]);
    if (!rows[0]) throw new Error("Failed to create link");
    return mapLink(rows[0]);
  }

  async deleteForEntity(type: LinkEntityType, id: string): Promise<void> {
    const db = await this.executorFactory();
    await db.execute(`DELETE FROM links WHERE ${ofEntity}`, [type, id]);
  }
}
