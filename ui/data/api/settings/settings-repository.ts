// Keyed settings rows (table `workspace_settings`): one JSON text per key.
import { nowIso } from "../conventions";
import { getWorkspaceDbExecutor, type ExecutorFactory } from "../executor";

export class SettingsRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async get(key: string): Promise<string | null> {
    const db = await this.executorFactory();
    const rows = await db.select("SELECT value FROM workspace_settings WHERE key = $1 LIMIT 1", [key]);
    const value = rows[0]?.value;
    return typeof value === "string" ? value : null;
  }

  async set(key: string, value: string): Promise<void> {
    const db = await this.executorFactory();
    await db.execute(
      `INSERT INTO workspace_settings (key, value, updated_at) VALUES ($1, $2, $3)
       ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at`,
      [key, value, nowIso()],
    );
  }
}
