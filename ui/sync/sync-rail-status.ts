// The sync status shown by the shell (account menu, rail dot, context panel),
// worked out from a few stored facts: the sync page's in-progress flag, the
// newest sessions, the recorded conflicts, whether this device is registered,
// whether the user is signed in and whether the network is there.
import { getWorkspaceDbExecutor, type ExecutorFactory } from "../data";

export type SyncRailStatus = "syncing" | "idle" | "error" | "synced";

export interface SyncFacts {
  desktopShell: boolean;
  signedIn: boolean;
  offline: boolean;
  registered: boolean;
  forceSyncLoading: boolean;
  sessionStatuses: readonly string[]; // newest first
  conflictCount: number;
}

export const syncRailStatusChangedEvent = "sync-rail-status-changed";

export function syncRailStatus(facts: SyncFacts): SyncRailStatus {
  if (facts.forceSyncLoading || facts.sessionStatuses.includes("pending")) return "syncing";
  if (!facts.desktopShell || !facts.signedIn || !facts.registered) return "idle";
  if (facts.offline || facts.conflictCount > 0 || facts.sessionStatuses[0] === "error") return "error";
  return "synced";
}

const longLabels: Record<SyncRailStatus, string> = {
  synced: "Sync: up to date",
  error: "Sync: issue — open menu for details",
  idle: "Sync: not set up",
  syncing: "Sync: in progress",
};

const shortLabels: Record<SyncRailStatus, string> = {
  synced: "Up to date",
  error: "Issue",
  idle: "Not set up",
  syncing: "Syncing…",
};

export const syncStatusLongLabel = (status: SyncRailStatus | null) => (status ? longLabels[status] : "Sync status");
export const syncStatusShortLabel = (status: SyncRailStatus | null) => (status ? shortLabels[status] : "—");

export interface StoredSyncFacts {
  registered: boolean;
  sessionStatuses: string[];
  conflictCount: number;
}

// Reads what the workspace database holds about sync; each failing read counts
// as nothing (not registered, no sessions, no conflicts).
export async function readStoredSyncFacts(
  executorFactory: ExecutorFactory = getWorkspaceDbExecutor,
): Promise<StoredSyncFacts> {
  const db = await executorFactory();
  const attempt = async <T>(read: () => Promise<T>, fallback: T): Promise<T> => {
    try {
      return await read();
    } catch {
      return fallback;
    }
  };
  const registered = await attempt(async () => {
    const rows = await db.select("SELECT key, value FROM workspace_settings WHERE key IN ($1, $2)", [
      "sync.workspace_id",
      "sync.device_id",
    ]);
    const value = (key: string) => rows.find((row) => row.key === key)?.value;
    return (
      typeof value("sync.workspace_id") === "string" &&
      Boolean(value("sync.workspace_id")) &&
      typeof value("sync.device_id") === "string" &&
      Boolean(value("sync.device_id"))
    );
  }, false);
  const sessionStatuses = await attempt(async () => {
    const rows = await db.select("SELECT status FROM sync_sessions ORDER BY started_at DESC LIMIT $1", [8]);
    return rows.map((row) => String(row.status));
  }, [] as string[]);
  const conflictCount = await attempt(async () => (await db.select("SELECT id FROM sync_conflicts")).length, 0);
  return { registered, sessionStatuses, conflictCount };
}
