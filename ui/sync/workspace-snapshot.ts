// The plaintext of a sync: every row of the workspace tables and the bytes of
// every stored document and recording, as one compact JSON text (built in
// pieces for the sealing command); and the envelope that carries it encrypted.
import {
  getWorkspaceDbExecutor,
  readDocumentBytes as readDocumentBlobBytes,
  readRecordingWavBytes,
  type DbRow,
} from "../data";
import { bytesOf } from "../bridge";
import type { SyncOpenedBlob, SyncOpenResult } from "../bridge/sync";
import { deviceOwnSettingKeys } from "./sync-settings";

export const snapshotTables = [
  "workspace_settings",
  "projects",
  "notes",
  "tasks",
  "task_assignees",
  "task_dependencies",
  "tags",
  "task_tags",
  "blocks",
  "links",
  "framework_templates",
  "framework_instances",
  "framework_sections",
  "scqa_entries",
  "documents",
  "news_articles",
  "progression_profiles",
  "progression_events",
  "reward_inventory",
  "reward_redemptions",
  "report_entitlements",
  "report_deliveries",
  "project_progression_cycles",
  "meeting_note_sessions",
  "meeting_note_transcripts",
] as const;

export type SnapshotTable = (typeof snapshotTables)[number];

export interface DocumentBlobRecord {
  documentId: string;
  name: string;
  mimeType: string;
  base64: string;
}

export interface RecordingBlobRecord {
  sessionId: string;
  projectId: string;
  base64: string;
}

export interface WorkspaceSnapshot {
  schemaVersion: 2;
  exportedAt: string;
  tables: Partial<Record<SnapshotTable, DbRow[]>>;
  documentBlobs: DocumentBlobRecord[];
  recordingBlobs: RecordingBlobRecord[];
}

export const snapshotSchemaVersion = 2;
export const snapshotObjectPath = "workspace/snapshot-v1";
// Past this the snapshot text would not fit the web view's strings; the
// build stops before serialising anything.
export const snapshotTextLimit = 1024 ** 3;
export const snapshotTooLarge = "This workspace is too large to sync: its encrypted snapshot would pass 1 GiB.";

const secretKeyPattern = /api.?key|secret|token|password|credential/i;

// Settings never carried: credentials by their key, and this device's own settings.
export function isSnapshotSetting(key: unknown): boolean {
  const trimmed = typeof key === "string" ? key.trim() : "";
  return !secretKeyPattern.test(trimmed) && !deviceOwnSettingKeys.includes(trimmed);
}

export function bytesToBase64(bytes: Uint8Array): string {
  let text = "";
  const step = 0x8000;
  for (let index = 0; index < bytes.length; index += step)
    text += String.fromCharCode(...bytes.subarray(index, index + step));
  return btoa(text);
}

const stripped = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const recordingPrefix = "tavorin-files://recording/";
// The files command's answer for an asset id it holds no bytes for.
const unknownDocument = "Could not read document blob: Query returned no rows";

// A document's bytes live in the document asset of the document's own id; the
// row's `file_path` is never taken to name another asset.
async function readDocumentBytes(documentId: string): Promise<Uint8Array | null> {
  try {
    const bytes = await readDocumentBlobBytes(documentId);
    return bytes.length > 0 ? bytes : null;
  } catch (error) {
    if (error instanceof Error && error.message === unknownDocument) return null;
    throw error;
  }
}

async function readRecordingBytes(audioPath: string): Promise<Uint8Array | null> {
  if (!audioPath.startsWith(recordingPrefix) || audioPath.length === recordingPrefix.length) return null;
  const bytes = await readRecordingWavBytes(audioPath.slice(recordingPrefix.length));
  return bytes.length > 0 ? bytes : null;
}

const quietly = async <T>(read: () => Promise<T | null>): Promise<T | null> => {
  try {
    return await read();
  } catch {
    return null;
  }
};

// What a snapshot holds, its document and recording bytes still raw.
export interface WorkspaceContent {
  tables: Partial<Record<SnapshotTable, DbRow[]>>;
  documents: (Omit<DocumentBlobRecord, "base64"> & { bytes: Uint8Array })[];
  recordings: (Omit<RecordingBlobRecord, "base64"> & { bytes: Uint8Array })[];
}

export async function readWorkspaceContent(textLimit = snapshotTextLimit): Promise<WorkspaceContent> {
  const db = await getWorkspaceDbExecutor();
  const tables: Partial<Record<SnapshotTable, DbRow[]>> = {};
  let size = 0;
  const grow = (length: number) => {
    size += length;
    if (size > textLimit) throw new Error(snapshotTooLarge);
  };
  for (const table of snapshotTables) {
    let rows = (await db.select(`SELECT * FROM ${table}`)).map((row) => ({ ...row }));
    if (table === "workspace_settings") rows = rows.filter((row) => isSnapshotSetting(row.key));
    tables[table] = rows;
    for (const row of rows) grow(JSON.stringify(row).length + 1);
  }
  const documents: WorkspaceContent["documents"] = [];
  for (const row of tables.documents ?? []) {
    const documentId = stripped(row.id);
    if (!documentId) continue;
    const bytes = await quietly(() => readDocumentBytes(documentId));
    if (!bytes) continue;
    grow(Math.ceil(bytes.length / 3) * 4 + 200);
    documents.push({
      documentId,
      name: stripped(row.name) || documentId,
      mimeType: stripped(row.mime_type) || "application/octet-stream",
      bytes,
    });
  }
  const sessions = new Map((tables.meeting_note_sessions ?? []).map((row) => [stripped(row.id), row]));
  const recordings: WorkspaceContent["recordings"] = [];
  for (const row of tables.meeting_note_transcripts ?? []) {
    const sessionId = stripped(row.session_id);
    const audioPath = stripped(row.audio_path);
    const projectId = stripped(sessions.get(sessionId)?.project_id);
    if (!sessionId || !audioPath || !projectId) continue;
    const bytes = await quietly(() => readRecordingBytes(audioPath));
    if (!bytes) continue;
    grow(Math.ceil(bytes.length / 3) * 4 + 200);
    recordings.push({ sessionId, projectId, bytes });
  }
  return { tables, documents, recordings };
}

export async function buildWorkspaceSnapshot(textLimit = snapshotTextLimit): Promise<WorkspaceSnapshot> {
  const { tables, documents, recordings } = await readWorkspaceContent(textLimit);
  return {
    schemaVersion: 2,
    exportedAt: new Date().toISOString(),
    tables,
    documentBlobs: documents.map(({ bytes, ...blob }) => ({ ...blob, base64: bytesToBase64(bytes) })),
    recordingBlobs: recordings.map(({ bytes, ...blob }) => ({ ...blob, base64: bytesToBase64(bytes) })),
  };
}

// A piece of the snapshot text: text as it is, bytes standing for their base64.
export type SnapshotPiece = string | Uint8Array;

const pieceLength = 256 * 1024;
const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// The snapshot text of `content`, exactly as one serialisation of its
// `WorkspaceSnapshot` would write it, in pieces: rows are serialised a batch at a
// time with a turn of the page's loop between, and the bytes are left for the
// sealing command to encode, so the page never holds the whole text.
export async function snapshotPieces(content: WorkspaceContent, exportedAt: string): Promise<SnapshotPiece[]> {
  const pieces: SnapshotPiece[] = [];
  let text = `{"schemaVersion":${snapshotSchemaVersion},"exportedAt":${JSON.stringify(exportedAt)},"tables":{`;
  const flush = async () => {
    if (text.length < pieceLength) return;
    pieces.push(text);
    text = "";
    await nextTurn();
  };
  let firstTable = true;
  for (const table of snapshotTables) {
    const rows = content.tables[table];
    if (!rows) continue;
    text += `${firstTable ? "" : ","}${JSON.stringify(table)}:[`;
    firstTable = false;
    for (let index = 0; index < rows.length; index += 1) {
      text += (index === 0 ? "" : ",") + JSON.stringify(rows[index]);
      await flush();
    }
    text += "]";
  }
  text += '},"documentBlobs":[';
  const blobs = async (records: { fields: Record<string, string>; bytes: Uint8Array }[]) => {
    records.forEach(({ fields, bytes }, index) => {
      text += `${index === 0 ? "" : ","}${JSON.stringify(fields).slice(0, -1)},"base64":"`;
      pieces.push(text, bytes);
      text = '"}';
    });
    await nextTurn();
  };
  await blobs(content.documents.map(({ bytes, ...fields }) => ({ fields, bytes })));
  text += '],"recordingBlobs":[';
  await blobs(content.recordings.map(({ bytes, ...fields }) => ({ fields, bytes })));
  text += "]}";
  pieces.push(text);
  return pieces;
}

// The text the pieces stand for (what the sealing command joins).
export const snapshotTextOf = (pieces: readonly SnapshotPiece[]) =>
  pieces.map((piece) => (typeof piece === "string" ? piece : bytesToBase64(piece))).join("");

export function snapshotRecordCount(snapshot: Pick<WorkspaceSnapshot, "tables">): number {
  return snapshotTables.reduce((sum, table) => sum + (snapshot.tables[table]?.length ?? 0), 0);
}

// What a download merges: the rows by table and the stored files' bytes.
export interface RestorableSnapshot {
  tables: Partial<Record<SnapshotTable, DbRow[]>>;
  documentBlobs: (Omit<DocumentBlobRecord, "base64"> & { bytes: Uint8Array<ArrayBuffer> })[];
  recordingBlobs: (Omit<RecordingBlobRecord, "base64"> & { bytes: Uint8Array<ArrayBuffer> })[];
}

// The opened snapshot's rows, parsed a piece at a time with a turn of the
// page's loop between; pieces of tables this version does not sync are left out.
export async function restorableSnapshotOf(opened: SyncOpenResult): Promise<RestorableSnapshot> {
  const blobs = <T>(records: SyncOpenedBlob[]) =>
    records.map((record) => ({ ...record, bytes: bytesOf(record.bytes) }) as T);
  const documentBlobs = blobs<RestorableSnapshot["documentBlobs"][number]>(opened.documentBlobs ?? []);
  const recordingBlobs = blobs<RestorableSnapshot["recordingBlobs"][number]>(opened.recordingBlobs ?? []);
  if (!Array.isArray(opened.tables))
    return { tables: null as unknown as RestorableSnapshot["tables"], documentBlobs, recordingBlobs };
  const tables = new Map<SnapshotTable, DbRow[]>();
  const synced = new Set<string>(snapshotTables);
  for (const piece of opened.tables) {
    if (!synced.has(piece.table)) continue;
    const table = piece.table as SnapshotTable;
    const rows = tables.get(table) ?? [];
    tables.set(table, rows);
    for (const row of JSON.parse(piece.rows) as DbRow[]) rows.push(row);
    await nextTurn();
  }
  return { tables: Object.fromEntries(tables), documentBlobs, recordingBlobs };
}

export const snapshotMetadataText = (snapshot: Pick<WorkspaceSnapshot, "exportedAt">) =>
  JSON.stringify({
    schemaVersion: snapshotSchemaVersion,
    exportedAt: snapshot.exportedAt,
    payloadFormat: "snapshot-json",
  });
