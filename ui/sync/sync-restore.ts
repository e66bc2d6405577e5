// Merging a downloaded snapshot into the local workspace, two ways: a remote row
// whose identity (the table's primary key) is new is written; one equal to the
// local row apart from its timestamps is left as it is; one that differs keeps
// the local row and is stored beside it as a copy under a suffixed id, with a
// conflict recorded. Where no copy can be written (a unique column, a foreign
// key, a key that is not an id) the conflict's metadata keeps the remote row.
//
// Downloaded rows are outside input: column names come only from the local
// table's own definition and are quoted, every value is bound.
import {
  createId,
  getWorkspaceDbExecutor,
  importRecordingWavBytes,
  nowIso,
  writeDocumentBlob,
  type DbRow,
  type DbValue,
} from "../data";
import type { SyncConflictRecord } from "./sync-records";
import { deviceOwnSettingKeys } from "./sync-settings";
import { snapshotTables, type RestorableSnapshot, type SnapshotTable } from "./workspace-snapshot";

export const conflictReason = "Remote record differed from local record; remote copy preserved.";

export interface FoundConflict {
  record: SyncConflictRecord;
  metadata: string;
}

interface TableShape {
  columns: Set<string>;
  primaryKey: string[];
}

const quoteIdentifier = (name: string) => `"${name.replaceAll('"', '""')}"`;
const ignoredForIdentity = new Set(["created_at", "updated_at"]);

async function tableShape(table: SnapshotTable): Promise<TableShape> {
  const db = await getWorkspaceDbExecutor();
  const rows = await db.select("SELECT name, pk FROM pragma_table_info($1)", [table]);
  const columns = new Set(rows.map((row) => String(row.name)));
  const primaryKey = rows
    .filter((row) => Number(row.pk) > 0)
    .sort((a, b) => Number(a.pk) - Number(b.pk))
    .map((row) => String(row.name));
  return { columns, primaryKey };
}

// The row's identity: its primary key values, or none when one is missing.
function identityOf(row: DbRow, shape: TableShape): string | null {
  if (shape.primaryKey.length === 0) return null;
  const values = shape.primaryKey.map((column) => row[column]);
  if (values.some((value) => value === null || value === undefined || value === "")) return null;
  return values.length === 1 ? String(values[0]) : JSON.stringify(values);
}

// The row as compared: its known columns in sorted order, timestamps left out.
function comparable(row: DbRow, shape: TableShape): string {
  const kept = Object.keys(row)
    .filter((key) => shape.columns.has(key) && !ignoredForIdentity.has(key))
    .sort();
  return JSON.stringify(kept.map((key) => [key, row[key] ?? null]));
}

// A progress profile with nothing earned yet, as the momentum start-up writes it
// on a fresh device before its first download: the remote one replaces it
// without a conflict, since nothing on this device would be lost.
function holdsNoProgress(table: SnapshotTable, row: DbRow): boolean {
  if (table !== "progression_profiles") return false;
  const zero = (column: string) => Number(row[column] ?? 0) === 0;
  const empty = (column: string, none = "") => {
    const value = row[column];
    return value === null || value === undefined || String(value).trim() === "" || String(value).trim() === none;
  };
  return (
    ["current_xp", "lifetime_xp", "momentum_points", "prestige", "streak_days"].every(zero) &&
    empty("last_activity_at") &&
    empty("active_boosts", "{}") &&
    empty("unlocked_reward_ids", "[]")
  );
}

const isScalar = (value: unknown): value is DbValue =>
  value === null || typeof value === "string" || typeof value === "number" || typeof value === "boolean";

// Writes the row's known columns as an upsert on the table's primary key: an
// existing row is updated in place, never deleted and inserted again, so rows
// that refer to it stay. Throws the command's sentence when the write fails.
export async function upsertRestoredRow(table: SnapshotTable, row: DbRow, shape?: TableShape): Promise<boolean> {
  const known = shape ?? (await tableShape(table));
  const columns = Object.keys(row).filter((key) => known.columns.has(key) && isScalar(row[key]));
  if (columns.length === 0) return false;
  const names = columns.map(quoteIdentifier);
  const placeholders = columns.map((_, index) => `$${index + 1}`);
  const updates = columns
    .filter((column) => !known.primaryKey.includes(column))
    .map((column) => `${quoteIdentifier(column)} = excluded.${quoteIdentifier(column)}`);
  const target = known.primaryKey.map(quoteIdentifier).join(", ");
  const onConflict = !target
    ? ""
    : updates.length
      ? ` ON CONFLICT (${target}) DO UPDATE SET ${updates.join(", ")}`
      : ` ON CONFLICT (${target}) DO NOTHING`;
  const db = await getWorkspaceDbExecutor();
  await db.execute(
    `INSERT INTO ${quoteIdentifier(table)} (${names.join(", ")}) VALUES (${placeholders.join(", ")})${onConflict}`,
    columns.map((column) => row[column] as DbValue),
  );
  return true;
}

// The remote row under a suffixed id (or key), its metadata marked with the
// conflict; none when the table's identity is not a single id or key column.
export function conflictCopy(row: DbRow, conflictId: string, shape: TableShape): DbRow | null {
  const [key] = shape.primaryKey;
  if (shape.primaryKey.length !== 1 || (key !== "id" && key !== "key") || typeof row[key] !== "string") return null;
  const copy: DbRow = { ...row, [key]: `${row[key]}__${conflictId}` };
  if (typeof row.metadata === "string") {
    let parsed: unknown;
    try {
      parsed = JSON.parse(row.metadata);
    } catch {
      parsed = null;
    }
    const base = typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? parsed : {};
    copy.metadata = JSON.stringify({ ...base, syncConflictId: conflictId });
  }
  return copy;
}

interface RestoreState {
  sessionId: string;
  conflicts: FoundConflict[];
  // Ids of documents whose bytes are to be stored, and under which id.
  documentTargets: Map<string, string>;
  // Sessions whose recording is to be imported.
  recordingSessions: Set<string>;
  recordCount: number;
}

async function restoreTable(
  table: SnapshotTable,
  remoteRows: DbRow[],
  state: RestoreState,
  retry: [SnapshotTable, DbRow, TableShape][],
) {
  const shape = await tableShape(table);
  const db = await getWorkspaceDbExecutor();
  // A failing read would make every row look new; the download fails instead.
  const localRows = await db.select(`SELECT * FROM ${quoteIdentifier(table)}`);
  const local = new Map<string, DbRow>();
  for (const row of localRows) {
    const identity = identityOf(row, shape);
    if (identity !== null) local.set(identity, row);
  }
  for (const remote of remoteRows) {
    if (typeof remote !== "object" || remote === null || Array.isArray(remote)) continue;
    if (table === "workspace_settings" && deviceOwnSettingKeys.includes(String(remote.key ?? "").trim())) continue;
    const identity = identityOf(remote, shape);
    const mine = identity === null ? undefined : local.get(identity);
    const written = () => {
      state.recordCount += 1;
      if (table === "documents" && typeof remote.id === "string")
        state.documentTargets.set(remote.id.trim(), remote.id.trim());
      if (table === "meeting_note_transcripts" && typeof remote.session_id === "string")
        state.recordingSessions.add(remote.session_id.trim());
    };
    if (mine && comparable(mine, shape) === comparable(remote, shape)) {
      written();
      continue;
    }
    // The key derivation parameters travel in every envelope; the newest wins.
    // A local progress profile with nothing earned gives way as well.
    if (
      mine &&
      !(table === "workspace_settings" && remote.key === "sync.kdf_params") &&
      !holdsNoProgress(table, mine)
    ) {
      const conflictId = createId("sync-conflict");
      const copy = conflictCopy(remote, conflictId, shape);
      let copied = false;
      if (copy) {
        try {
          copied = await upsertRestoredRow(table, copy, shape);
        } catch {
          copied = false;
        }
      }
      if (copied && table === "documents" && typeof remote.id === "string")
        state.documentTargets.set(remote.id.trim(), String(copy!.id));
      const metadata: Record<string, unknown> = { table };
      if (!copied) metadata.remote = remote;
      state.conflicts.push({
        record: {
          id: conflictId,
          sessionId: state.sessionId,
          entityType: table,
          localId: identity!,
          remoteId: identity!,
          reason: conflictReason,
          createdAt: nowIso(),
        },
        metadata: JSON.stringify(metadata),
      });
      continue;
    }
    try {
      if (await upsertRestoredRow(table, remote, shape)) written();
    } catch {
      retry.push([table, remote, shape]);
    }
  }
}

// Stores the bytes of the rows that were written: a document under its own id
// (or its conflict copy's), a recording for its session.
async function restoreSnapshotBlobs(snapshot: RestorableSnapshot, state: RestoreState) {
  const documents = new Map((snapshot.tables.documents ?? []).map((row) => [String(row.id ?? "").trim(), row]));
  const db = await getWorkspaceDbExecutor();
  for (const blob of snapshot.documentBlobs) {
    const documentId = String(blob.documentId ?? "").trim();
    const target = state.documentTargets.get(documentId);
    const projectId = String(documents.get(documentId)?.project_id ?? "").trim();
    if (!target || !projectId) continue;
    await writeDocumentBlob({
      assetId: target,
      projectId,
      linkedId: target,
      name: blob.name,
      mimeType: blob.mimeType || "application/octet-stream",
      data: blob.bytes,
    });
    await db.execute("UPDATE documents SET file_path = $1 WHERE id = $2", [
      `tavorin-files://document/${target}`,
      target,
    ]);
  }
  for (const blob of snapshot.recordingBlobs) {
    const sessionId = String(blob.sessionId ?? "").trim();
    if (!state.recordingSessions.has(sessionId)) continue;
    const uri = await importRecordingWavBytes(blob.projectId, sessionId, blob.bytes);
    if (typeof uri === "string" && uri)
      await db.execute("UPDATE meeting_note_transcripts SET audio_path = $1 WHERE session_id = $2", [uri, sessionId]);
  }
}

export async function restoreWorkspaceSnapshot(
  snapshot: RestorableSnapshot,
  sessionId: string,
): Promise<{ recordCount: number; conflicts: FoundConflict[] }> {
  if (typeof snapshot.tables !== "object" || snapshot.tables === null)
    throw new Error("The downloaded Sync snapshot holds no tables.");
  const state: RestoreState = {
    sessionId,
    conflicts: [],
    documentTargets: new Map(),
    recordingSessions: new Set(),
    recordCount: 0,
  };
  // Rows refused on a first pass (a parent later in the list, a subtask before
  // its task) are tried once more at the end.
  const retry: [SnapshotTable, DbRow, TableShape][] = [];
  for (const table of snapshotTables) {
    const rows = snapshot.tables[table];
    await restoreTable(table, Array.isArray(rows) ? rows : [], state, retry);
  }
  for (const [table, row, shape] of retry) {
    try {
      if (await upsertRestoredRow(table, row, shape)) {
        state.recordCount += 1;
        if (table === "documents" && typeof row.id === "string")
          state.documentTargets.set(row.id.trim(), row.id.trim());
        if (table === "meeting_note_transcripts" && typeof row.session_id === "string")
          state.recordingSessions.add(row.session_id.trim());
      }
    } catch {
      // Skipped: the local workspace cannot hold this row.
    }
  }
  await restoreSnapshotBlobs(snapshot, state);
  return { recordCount: state.recordCount, conflicts: state.conflicts };
}
