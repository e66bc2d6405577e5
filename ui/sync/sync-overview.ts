// What the sync panel shows of the service: the usage figures, the latest
// committed snapshot, and the local history beside them.
import { getVelomarUsage, invokeSyncManifest } from "../bridge/sync";
import { asObject, numberField, textField } from "./sync-fields";
import { normalizeManifestEntries } from "./sync-manifest";
import { listSyncConflicts, listSyncSessions, type SyncConflictRecord, type SyncSessionRecord } from "./sync-records";
import { syncRailStatusChangedEvent } from "./sync-rail-status";

export interface SyncUsage {
  serviceEnabled: boolean;
  storageUsedBytes: number;
  storageLimitBytes: number;
  storageLabel: string;
  commits24h: number;
  commitsToday: number;
  commitsTodayLimit: number;
  sessionsSucceeded: number;
  sessionsFailed: number;
}

export interface SyncManifestSummary {
  objectKey?: string;
  checksum?: string;
  committedAt?: string;
  deviceLabel?: string;
  snapshotBytes?: number;
  snapshotCount: number;
  message: string;
}

const defaultLimit = 1024 ** 3;
export const noSnapshotMessage = "No encrypted workspace snapshot has been committed yet.";
const snapshotMessage = "Latest encrypted workspace snapshot is available.";

export function formatStorageBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(1)} KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
}

export const storagePercent = (used: number, limit: number) => Math.round((used / Math.max(limit, 1)) * 100);

export function normalizeSyncUsage(answer: unknown): SyncUsage {
  const root = asObject(answer);
  const usage = typeof root.usage === "object" && root.usage !== null && !Array.isArray(root.usage) ? asObject(root.usage) : root;
  const storage = typeof usage.storage === "object" && usage.storage !== null && !Array.isArray(usage.storage) ? asObject(usage.storage) : usage;
  const sessions = asObject(usage.sessions);
  const used = numberField(storage.usedBytes) ?? numberField(storage.storageUsedBytes) ?? 0;
  const limit = numberField(storage.limitBytes) ?? numberField(storage.storageLimitBytes) ?? numberField(storage.limit) ?? defaultLimit;
  return {
    serviceEnabled: typeof usage.syncEnabled === "boolean" ? usage.syncEnabled : typeof usage.enabled === "boolean" ? usage.enabled : false,
    storageUsedBytes: used,
    storageLimitBytes: limit,
    storageLabel: `${formatStorageBytes(used)} of ${formatStorageBytes(limit)} (${storagePercent(used, limit)}%)`,
    commits24h: numberField(usage.commits24h) ?? 0,
    commitsToday: numberField(usage.commitsToday) ?? 0,
    commitsTodayLimit: numberField(usage.commitsTodayLimit) ?? 10000,
    sessionsSucceeded: numberField(sessions.succeeded) ?? 0,
    sessionsFailed: numberField(sessions.failed) ?? 0,
  };
}

export const emptySyncUsage = (): SyncUsage => normalizeSyncUsage(null);

export function summarizeSyncManifest(answer: unknown): SyncManifestSummary {
  if (answer === undefined) return { snapshotCount: 0, message: noSnapshotMessage };
  const entries = normalizeManifestEntries(answer);
  if (entries.length > 0) {
    const chosen = entries.findLast((entry) => entry.op === "upsert") ?? entries.at(-1)!;
    const objectKey = chosen.pathHmac ?? chosen.contentHash ?? undefined;
    return {
      ...(objectKey ? { objectKey } : {}), ...(chosen.contentHash ? { checksum: chosen.contentHash } : {}), snapshotCount: entries.length,
      ...(chosen.sizeBytes ? { snapshotBytes: chosen.sizeBytes } : {}), message: objectKey ? snapshotMessage : noSnapshotMessage,
    };
  }
  const root = asObject(answer);
  const record = typeof root.latest === "object" && root.latest !== null && !Array.isArray(root.latest) ? asObject(root.latest)
    : Array.isArray(root.snapshots) ? asObject(root.snapshots[0]) : root;
  const objectKey = textField(record.objectKey) ?? textField(record.key) ?? textField(record.path);
  const summary: SyncManifestSummary = {
    snapshotCount: Array.isArray(root.snapshots) ? root.snapshots.length : objectKey ? 1 : 0,
    message: objectKey ? snapshotMessage : noSnapshotMessage,
  };
  if (objectKey) summary.objectKey = objectKey;
  for (const key of ["checksum", "committedAt", "deviceLabel"] as const) {
    const value = textField(record[key]);
    if (value) summary[key] = value;
  }
  const bytes = numberField(record.bytes);
  if (bytes) summary.snapshotBytes = bytes;
  return summary;
}

export interface SyncOverview {
  usage: unknown;
  manifest: unknown;
  sessions: SyncSessionRecord[];
  conflicts: SyncConflictRecord[];
}

const orNothing = (read: () => Promise<unknown>) => read().catch(() => undefined);

export async function loadSyncOverview(): Promise<SyncOverview> {
  const [usage, manifest, sessions, conflicts] = await Promise.all([
    orNothing(getVelomarUsage), orNothing(() => invokeSyncManifest("")), listSyncSessions(), listSyncConflicts(),
  ]);
  return { usage, manifest, sessions, conflicts };
}

export function notifySyncRailStatus(): void {
  window.dispatchEvent(new Event(syncRailStatusChangedEvent));
}
