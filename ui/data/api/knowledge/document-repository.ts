// Uploaded documents of a project (table `documents`). The row holds the files
// URI of the bytes, their extracted text and summary; deleting a row leaves the
// bytes to the knowledge service.
import type { Document, DocumentKind } from "../../types/records";
import { createId, nowIso, textOr } from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory } from "../executor";

export interface CreateDocumentInput {
  projectId: string;
  name: string;
  filePath: string;
  mimeType: string;
  kind: DocumentKind;
  extractedText: string;
  summary?: string;
}

export type UpdateDocumentInput = {
  [K in "name" | "filePath" | "mimeType" | "kind" | "extractedText" | "summary"]?: Document[K] | null;
};

const columns = "id, project_id, name, file_path, mime_type, kind, extracted_text, summary, created_at, updated_at";
const byId = `SELECT ${columns} FROM documents WHERE id = $1 LIMIT 1`;

export function mapDocument(row: DbRow): Document {
  return {
    id: String(row.id),
    projectId: textOr(row.project_id),
    name: textOr(row.name),
    filePath: textOr(row.file_path),
    mimeType: textOr(row.mime_type),
    kind: textOr(row.kind) as DocumentKind,
    extractedText: textOr(row.extracted_text),
    summary: textOr(row.summary),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
  };
}

export class DocumentRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async list(projectId: string): Promise<Document[]> {
    const db = await this.executorFactory();
    const rows = await db.select(`SELECT ${columns} FROM documents WHERE project_id = $1 ORDER BY updated_at DESC`, [
      projectId,
    ]);
    return rows.map(mapDocument);
  }

  async getById(id: string): Promise<Document | null> {
    const db = await this.executorFactory();
    const rows = await db.select(byId, [id]);
    return rows[0] ? mapDocument(rows[0]) : null;
  }

  async create(input: CreateDocumentInput): Promise<Document> {
    const db = await this.executorFactory();
    const id = createId("document");
    const now = nowIso();
    await db.execute(`INSERT INTO documents (${columns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)`, [
      id,
      input.projectId,
      input.name,
      input.filePath,
      input.mimeType,
      input.kind,
      input.extractedText,
      input.summary ?? "",
      now,
      now,
    ]);
    const rows = await db.select(byId, [id]);
    if (!rows[0]) throw new Error("Failed to create document record");
    return mapDocument(rows[0]);
  }

  async update(id: string, patch: UpdateDocumentInput): Promise<Document> {
    const db = await this.executorFactory();
    const before = await db.select(byId, [id]);
    if (!before[0]) throw new Error(`Document ${id} not found`);
    const current = mapDocument(before[0]);
    await db.execute(
      `UPDATE documents SET name = $2, file_path = $3, mime_type = $4, kind = $5, extracted_text = $6, summary = $7,
              updated_at = $8
        WHERE id = $1`,
      [
        id,
        patch.name ?? current.name,
        patch.filePath ?? current.filePath,
        patch.mimeType ?? current.mimeType,
        patch.kind ?? current.kind,
        patch.extractedText ?? current.extractedText,
        patch.summary ?? current.summary,
        nowIso(),
      ],
    );
    const after = await db.select(byId, [id]);
    if (!after[0]) throw new Error(`Document ${id} could not be reloaded after update`);
    return mapDocument(after[0]);
  }

  async delete(id: string): Promise<void> {
    const db = await this.executorFactory();
    await db.execute("DELETE FROM documents WHERE id = $1", [id]);
  }
}
