// The local history of sync: one `sync_sessions` row per action, one
// `sync_object_versions` row per upload, one `sync_conflicts` row per remote
// row kept beside a differing local one.
import { createId, getWorkspaceDbExecutor } from "../data";
import { numberField } from "./sync-fields";

export type SyncDirection = "upload" | "download" | "restore" | "register" | "refresh";
export type SyncSessionStatus = "pending" | "success" | "error";

export interface SyncSessionRecord {
  id: string;
  direction: SyncDirection;
  status: SyncSessionStatus;
  startedAt: string;
  completedAt?: string;
  deviceLabel: string;
  objectKey?: string;
  checksum?: string;
  bytes: number;
  recordCount: number;
  conflictCount: number;
  message: string;
  errorMessage?: string;
}

export interface SyncConflictRecord {
  id: string;
  sessionId: string;
  entityType: string;
  localId: string;
  remoteId: string;
  reason: string;
  createdAt: string;
}

export interface SyncActionResult {
  status: "success" | "error";
  message: string;
  session: SyncSessionRecord;
  conflicts?: SyncConflictRecord[];
}

export const newSyncSessionId = () => createId("sync-session");

const directions: readonly SyncDirection[] = ["upload", "download", "restore", "register", "refresh"];
const statuses: readonly SyncSessionStatus[] = ["pending", "success", "error"];

export async function recordSyncSession(record: SyncSessionRecord): Promise<SyncSessionRecord> {
  const db = await getWorkspaceDbExecutor();
  await db.execute(
    "INSERT OR REPLACE INTO sync_sessions (id, direction, status, started_at, completed_at, device_label, object_key, checksum, bytes, record_count, conflict_count, message, error_message) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
    [
      record.id,
      record.direction,
      record.status,
      record.startedAt,
      record.completedAt ?? null,
      record.deviceLabel,
      record.objectKey ?? null,
      record.checksum ?? null,
      record.bytes,
      record.recordCount,
      record.conflictCount,
      record.message,
      record.errorMessage ?? null,
    ],
  );
  return record;
}

export async function recordSyncObjectVersion(input: {
  objectKey: string;
  checksum: string;
  deviceLabel: string;
  committedAt: string;
  bytes: number;
}) {
  const db = await getWorkspaceDbExecutor();
  await db.execute(
    "INSERT OR REPLACE INTO sync_object_versions (id, object_key, checksum, schema_version, device_label, committed_at, metadata) VALUES ($1, $2, $3, $4, $5, $6, $7)",
    [
      createId("sync-object"),
      input.objectKey,
      input.checksum,
      2,
      input.deviceLabel,
      input.committedAt,
      JSON.stringify({ bytes: input.bytes }),
    ],
  );
}

// Whether this device uploaded the envelope of that content hash; false when
// the history cannot be read.
export async function wasUploadedHere(checksum: string): Promise<boolean> {
  try {
    const db = await getWorkspaceDbExecutor();
    return (
      (await db.select("SELECT 1 AS found FROM sync_object_versions WHERE checksum = $1 LIMIT 1", [checksum])).length >
      0
    );
  } catch {
    return false;
  }
}

export async function recordSyncConflict(record: SyncConflictRecord, metadata: string): Promise<void> {
  const db = await getWorkspaceDbExecutor();
  await db.execute(
    "INSERT OR REPLACE INTO sync_conflicts (id, session_id, entity_type, local_id, remote_id, reason, created_at, metadata) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
    [
      record.id,
      record.sessionId,
      record.entityType,
      record.localId,
      record.remoteId,
      record.reason,
      record.createdAt,
      metadata,
    ],
  );
}

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const optionalText = (value: unknown) => (typeof value === "string" && value.trim() ? value.trim() : undefined);

export function sessionFromRow(row: Record<string, unknown>): SyncSessionRecord {
  const direction = directions.find((d) => d === row.direction) ?? "refresh";
  const status = statuses.find((s) => s === row.status) ?? "pending";
  return {
    id: text(row.id),
    direction,
    status,
    startedAt: text(row.started_at),
    completedAt: optionalText(row.completed_at),
    deviceLabel: text(row.device_label),
    objectKey: optionalText(row.object_key),
    checksum: optionalText(row.checksum),
    bytes: numberField(row.bytes) ?? 0,
    recordCount: numberField(row.record_count) ?? 0,
    conflictCount: numberField(row.conflict_count) ?? 0,
    message: text(row.message),
    errorMessage: optionalText(row.error_message),
  };
}

export async function listSyncSessions(limit = 8): Promise<SyncSessionRecord[]> {
  try {
    const db = await getWorkspaceDbExecutor();
    return (await db.select("SELECT * FROM sync_sessions ORDER BY started_at DESC LIMIT $1", [limit])).map(
      sessionFromRow,
    );
  } catch {
    return [];
  }
}

export async function listSyncConflicts(): Promise<SyncConflictRecord[]> {
  try {
    const db = await getWorkspaceDbExecutor();
    return (await db.select("SELECT * FROM sync_conflicts")).map((row) => ({
      id: text(row.id),
      sessionId: text(row.session_id),
      entityType: text(row.entity_type),
      localId: text(row.local_id),
      remoteId: text(row.remote_id),
      reason: text(row.reason),
      createdAt: text(row.created_at),
    }));
  } catch {
    return [];
  }
}
