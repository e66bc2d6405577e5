// What the workspace settings hold of sync: the registration (the service's
// workspace and device ids, this device's own and never synced) and the key
// derivation parameters every upload of the workspace uses.
import { getWorkspaceDbExecutor, settingsKeys } from "../data";
import type { SyncKdfParams } from "../bridge/sync";
import { numberField } from "./sync-fields";

export const syncWorkspaceIdKey = "sync.workspace_id";
export const syncDeviceIdKey = "sync.device_id";
export const syncKdfParamsKey = "sync.kdf_params";
// The settings that belong to this device alone: its binding to the service and
// where it stands in the product tour (each device is shown the tour on its own).
// No snapshot carries them and no restore writes them.
export const deviceOwnSettingKeys: readonly string[] = [syncWorkspaceIdKey, syncDeviceIdKey, settingsKeys.productTour];

export interface SyncRegistration {
  workspaceId: string;
  deviceId: string;
}

export async function writeSyncSetting(key: string, value: string): Promise<void> {
  const db = await getWorkspaceDbExecutor();
  await db.execute("INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ($1, $2)", [key, value]);
}

export async function readSyncRegistration(): Promise<SyncRegistration | null> {
  try {
    const db = await getWorkspaceDbExecutor();
    const rows = await db.select("SELECT key, value FROM workspace_settings WHERE key IN ($1, $2)", [
      syncWorkspaceIdKey,
      syncDeviceIdKey,
    ]);
    const read = (key: string) => {
      const value = rows.find((row) => row.key === key)?.value;
      return typeof value === "string" && value.trim() ? value.trim() : null;
    };
    const workspaceId = read(syncWorkspaceIdKey);
    const deviceId = read(syncDeviceIdKey);
    return workspaceId && deviceId ? { workspaceId, deviceId } : null;
  } catch {
    return null;
  }
}

export async function isSyncDeviceRegistered(): Promise<boolean> {
  return (await readSyncRegistration()) !== null;
}

export function parseKdfParams(text: unknown): SyncKdfParams | null {
  if (typeof text !== "string") return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null) return null;
  const record = parsed as Record<string, unknown>;
  const salt = typeof record.salt === "string" ? record.salt.trim() : "";
  const memKib = numberField(record.memKib);
  const iterations = numberField(record.iterations);
  const parallelism = numberField(record.parallelism);
  if (!salt || memKib === undefined || iterations === undefined || parallelism === undefined) return null;
  return { salt, memKib, iterations, parallelism };
}

export async function readStoredKdfParams(): Promise<SyncKdfParams | null> {
  try {
    const db = await getWorkspaceDbExecutor();
    const rows = await db.select("SELECT value FROM workspace_settings WHERE key = $1 LIMIT 1", [syncKdfParamsKey]);
    return parseKdfParams(rows[0]?.value);
  } catch {
    return null;
  }
}

// The platform the web view reports, or "desktop".
export function syncPlatformName(): string {
  const platform = typeof navigator === "undefined" ? "" : (navigator.platform ?? "");
  return platform.trim() || "desktop";
}

export const syncDeviceLabel = () => `Tavorin desktop (${syncPlatformName()})`;
