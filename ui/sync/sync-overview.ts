// What the sync panel shows of the service: the usage figures, the latest
// committed snapshot, and the local history beside them.
import { getVelomarUsage, invokeSyncManifest } from "../bridge/sync";
import { isPlainObject } from "../data";
import { asObject, numberField, textField } from "./sync-fields";
import { normalizeManifestEntries, readWholeManifest } from "./sync-manifest";
import { listSyncConflicts, listSyncSessions, type SyncConflictRecord, type SyncSessionRecord } from "./sync-records";
import { syncRailStatusChangedEvent } from "./sync-rail-status";
import type { SyncRegistration } from "./sync-settings";

export {
  emptySyncUsage,
  formatStorageBytes,
  normalizeSyncUsage,
  storagePercent,
  type SyncUsage,
} from "../workspace/sync-usage";

export interface SyncManifestSummary {
  objectKey?: string;
  checksum?: string;
  committedAt?: string;
  deviceLabel?: string;
  // The device that committed it, when the service says.
  deviceId?: string;
  snapshotBytes?: number;
  snapshotCount: number;
  message: string;
}

export const noSnapshotMessage = "No encrypted workspace snapshot has been committed yet.";
const snapshotMessage = "Latest encrypted workspace snapshot is available.";

export function summarizeSyncManifest(answer: unknown): SyncManifestSummary {
  if (answer === undefined) return { snapshotCount: 0, message: noSnapshotMessage };
  const entries = normalizeManifestEntries(answer);
  if (entries.length > 0) {
    const upsert = entries.findLastIndex((entry) => entry.op === "upsert");
    const index = upsert >= 0 ? upsert : entries.length - 1;
    const chosen = entries[index]!;
    const objectKey = chosen.pathHmac ?? chosen.contentHash ?? undefined;
    // The entry's own commit time and device, which the service may add to
    // what the engine needs of an entry.
    const raw = asObject(manifestList(answer).filter(isPlainObject)[index]);
    const committedAt = textField(raw.committedAt) ?? textField(raw.createdAt);
    const deviceLabel = textField(raw.deviceLabel);
    const deviceId = textField(raw.deviceId);
    return {
      ...(objectKey ? { objectKey } : {}),
      ...(chosen.contentHash ? { checksum: chosen.contentHash } : {}),
      snapshotCount: entries.length,
      ...(chosen.sizeBytes ? { snapshotBytes: chosen.sizeBytes } : {}),
      ...(committedAt ? { committedAt } : {}),
      ...(deviceLabel ? { deviceLabel } : {}),
      ...(deviceId ? { deviceId } : {}),
      message: objectKey ? snapshotMessage : noSnapshotMessage,
    };
  }
  const root = asObject(answer);
  const record =
    typeof root.latest === "object" && root.latest !== null && !Array.isArray(root.latest)
      ? asObject(root.latest)
      : Array.isArray(root.snapshots)
        ? asObject(root.snapshots[0])
        : root;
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

function manifestList(answer: unknown): unknown[] {
  const root = asObject(answer);
  return Array.isArray(root.entries) ? root.entries : Array.isArray(root.snapshots) ? root.snapshots : [];
}

function snapshotTime(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime())
    ? text
    : date.toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
}

// What this device knows of the latest snapshot: its own device id, and
// whether it uploaded that envelope itself.
export interface OwnSyncDevice {
  deviceId?: string;
  uploadedHere: boolean;
}

// "Latest snapshot: <when> from <which device>." A snapshot this device
// committed is "this device"; another device's is named by the label the
// service gives, else "another device" when the service names a device that
// is not this one.
export function latestSnapshotLine(summary: SyncManifestSummary, own: OwnSyncDevice): string {
  if (!summary.objectKey) return summary.message;
  const mine = own.uploadedHere || (summary.deviceId !== undefined && summary.deviceId === own.deviceId);
  const device = mine
    ? "this device"
    : (summary.deviceLabel ?? (summary.deviceId ? "another device" : "unknown device"));
  return `Latest snapshot: ${summary.committedAt ? snapshotTime(summary.committedAt) : "available"} from ${device}.`;
}

export interface SyncOverview {
  usage: unknown;
  manifest: unknown;
  sessions: SyncSessionRecord[];
  conflicts: SyncConflictRecord[];
}

const orNothing = (read: () => Promise<unknown>) => read().catch(() => undefined);

// A registered device reads the manifest of its workspace whole, page by
// page: one page would stop at the service's page size and show an old
// snapshot as the latest.
export async function loadSyncOverview(registration: SyncRegistration | null): Promise<SyncOverview> {
  const manifest = registration ? () => readWholeManifest(registration, 500) : () => invokeSyncManifest("");
  const [usage, manifestAnswer, sessions, conflicts] = await Promise.all([
    orNothing(getVelomarUsage),
    orNothing(manifest),
    listSyncSessions(),
    listSyncConflicts(),
  ]);
  return { usage, manifest: manifestAnswer, sessions, conflicts };
}

export function notifySyncRailStatus(): void {
  window.dispatchEvent(new Event(syncRailStatusChangedEvent));
}
