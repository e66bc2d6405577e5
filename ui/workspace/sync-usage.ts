// The sync figures of the general usage answer: the encrypted storage, the
// commits and the sync sessions the service counts. Both the account page's
// usage summary and the sync panel read them.
import { isPlainObject, type JsonObject } from "../data";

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

const defaultLimit = 1024 ** 3;

const objectOr = (value: unknown, fallback: JsonObject): JsonObject => (isPlainObject(value) ? value : fallback);

function numberField(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

export function formatStorageBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(1)} KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
}

export const storagePercent = (used: number, limit: number) => Math.round((used / Math.max(limit, 1)) * 100);

export function normalizeSyncUsage(answer: unknown): SyncUsage {
  const root = objectOr(answer, {});
  const usage = objectOr(root.usage, root);
  const storage = objectOr(usage.storage, usage);
  const sessions = objectOr(usage.sessions, {});
  const used = numberField(storage.usedBytes) ?? numberField(storage.storageUsedBytes) ?? 0;
  const limit =
    numberField(storage.limitBytes) ??
    numberField(storage.storageLimitBytes) ??
    numberField(storage.limit) ??
    defaultLimit;
  return {
    serviceEnabled:
      typeof usage.syncEnabled === "boolean"
        ? usage.syncEnabled
        : typeof usage.enabled === "boolean"
          ? usage.enabled
          : false,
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
