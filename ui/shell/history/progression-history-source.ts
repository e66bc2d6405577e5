// The user's progression events as history reads them: the 500 newest of the
// workspace user's scope, straight from the progression table. Only reads; the
// momentum mode writes these rows.
import { getWorkspaceDbExecutor, parseJsonObject, textOr, textOrNull, type ExecutorFactory } from "../../data";
import type { ProgressionHistoryEvent } from "./history-catalogue";

export const historyProgressionLimit = 500;

export async function listUserProgressionEvents(
  executorFactory: ExecutorFactory = getWorkspaceDbExecutor,
): Promise<ProgressionHistoryEvent[]> {
  const db = await executorFactory();
  const rows = await db.select(
    `SELECT action, entity_id, fingerprint, status, project_id, occurred_at, metadata FROM progression_events
      WHERE scope = 'user' AND scope_id = 'workspace-user' ORDER BY occurred_at DESC LIMIT $1`,
    [historyProgressionLimit],
  );
  return rows.map((row) => ({
    action: textOr(row.action),
    entityId: textOrNull(row.entity_id),
    fingerprint: textOr(row.fingerprint),
    status: textOr(row.status),
    projectId: textOrNull(row.project_id),
    occurredAt: textOr(row.occurred_at),
    metadata: parseJsonObject(row.metadata),
  }));
}
