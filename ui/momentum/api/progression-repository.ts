// The store of all progression data, over the progression tables. Every
// method runs one or two statements through the shared executor; every value
// is a bound parameter. Writes read their row back, so callers always hold
// what is stored.
import { createId, getWorkspaceDbExecutor, nowIso, stringifyJson, type ExecutorFactory } from "../../data";
import type {
  ProgressionEvent,
  ProgressionProfile,
  ProgressionScope,
  ProjectProgressionCycle,
  ReportDelivery,
  ReportEntitlement,
  RewardInventoryItem,
  RewardRedemption,
} from "../types";
import {
  mapCycle,
  mapDelivery,
  mapEntitlement,
  mapEvent,
  mapInventory,
  mapProfile,
  mapRedemption,
} from "./progression-rows";

export const progressionRepositoryMessages = {
  profileReload: "Could not reload progression profile after upsert",
  inventoryReload: "Could not reload reward inventory after upsert",
  entitlementReload: "Could not reload report entitlement after upsert",
  deliveryReload: "Could not reload report delivery after upsert",
} as const;

const profileColumns =
  "id, scope, scope_id, project_id, current_xp, lifetime_xp, momentum_points, level, sub_rank, prestige, title, " +
  "streak_days, last_activity_at, active_boosts, legacy_stats, unlocked_reward_ids, created_at, updated_at";
const eventColumns =
  "id, scope, scope_id, project_id, action, entity_id, fingerprint, status, blocked_reason, base_xp, awarded_xp, " +
  "awarded_points, modifiers, metadata, occurred_at, created_at";
const inventoryColumns = "id, scope_id, reward_id, quantity, status, unlocked_at, expires_at, metadata, updated_at";
const redemptionColumns = "id, scope_id, reward_id, cost_points, redeemed_at, metadata";
const entitlementColumns = "id, scope_id, reward_id, report_kind, project_id, granted_at, expires_at, metadata";
const deliveryColumns =
  "id, scope_id, entitlement_id, report_kind, project_id, period_key, title, summary, payload, generated_at, read_at, metadata";
const cycleColumns =
  "id, project_id, profile_scope_id, event_type, prestige, level, lifetime_xp, momentum_points, snapshot, completed_at";

export interface WorkspaceCounts {
  projectId: string;
  tasks: number;
  doneTasks: number;
  notes: number;
  documents: number;
  frameworks: number;
}

export class ProgressionRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async getProfile(scope: ProgressionScope, scopeId: string): Promise<ProgressionProfile | null> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${profileColumns} FROM progression_profiles WHERE scope = $1 AND scope_id = $2 LIMIT 1`,
      [scope, scopeId],
    );
    return rows[0] ? mapProfile(rows[0]) : null;
  }

  async upsertProfile(profile: ProgressionProfile): Promise<ProgressionProfile> {
    const db = await this.executorFactory();
    await db.execute(
      `INSERT INTO progression_profiles (${profileColumns})
       VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18)
       ON CONFLICT(scope, scope_id) DO UPDATE SET
         project_id = excluded.project_id, current_xp = excluded.current_xp, lifetime_xp = excluded.lifetime_xp,
         momentum_points = excluded.momentum_points, level = excluded.level, sub_rank = excluded.sub_rank,
         prestige = excluded.prestige, title = excluded.title, streak_days = excluded.streak_days,
         last_activity_at = excluded.last_activity_at, active_boosts = excluded.active_boosts,
         legacy_stats = excluded.legacy_stats, unlocked_reward_ids = excluded.unlocked_reward_ids,
         updated_at = excluded.updated_at`,
      [
        profile.id,
        profile.scope,
        profile.scopeId,
        profile.projectId,
        profile.currentXp,
        profile.lifetimeXp,
        profile.momentumPoints,
        profile.level,
        profile.subRank,
        profile.prestige,
        profile.title,
        profile.streakDays,
        profile.lastActivityAt,
        stringifyJson(profile.activeBoosts),
        stringifyJson(profile.legacyStats),
        JSON.stringify(profile.unlockedRewardIds),
        profile.createdAt || nowIso(),
        profile.updatedAt || nowIso(),
      ],
    );
    const stored = await this.getProfile(profile.scope, profile.scopeId);
    if (!stored) throw new Error(progressionRepositoryMessages.profileReload);
    return stored;
  }

  async listEvents(scope: ProgressionScope, scopeId: string, limit = 250): Promise<ProgressionEvent[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${eventColumns} FROM progression_events WHERE scope = $1 AND scope_id = $2
        ORDER BY occurred_at DESC, created_at DESC LIMIT $3`,
      [scope, scopeId, limit],
    );
    return rows.map(mapEvent);
  }

  async createEvent(event: Omit<ProgressionEvent, "id" | "createdAt"> & { id?: string }): Promise<ProgressionEvent> {
    const db = await this.executorFactory();
    const stored: ProgressionEvent = { ...event, id: event.id ?? createId("progression-event"), createdAt: nowIso() };
    await db.execute(
      `INSERT INTO progression_events (${eventColumns})
       VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)`,
      [
        stored.id,
        stored.scope,
        stored.scopeId,
        stored.projectId,
        stored.action,
        stored.entityId,
        stored.fingerprint,
        stored.status,
        stored.blockedReason,
        stored.baseXp,
        stored.awardedXp,
        stored.awardedPoints,
        JSON.stringify(stored.modifiers),
        stringifyJson(stored.metadata),
        stored.occurredAt,
        stored.createdAt,
      ],
    );
    return stored;
  }

  async listInventory(scopeId: string): Promise<RewardInventoryItem[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${inventoryColumns} FROM reward_inventory WHERE scope_id = $1 ORDER BY updated_at DESC, reward_id ASC`,
      [scopeId],
    );
    return rows.map(mapInventory);
  }

  async upsertInventory(item: RewardInventoryItem): Promise<RewardInventoryItem> {
    const db = await this.executorFactory();
    await db.execute(
      `INSERT INTO reward_inventory (${inventoryColumns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)
       ON CONFLICT(scope_id, reward_id) DO UPDATE SET
         quantity = excluded.quantity, status = excluded.status, unlocked_at = excluded.unlocked_at,
         expires_at = excluded.expires_at, metadata = excluded.metadata, updated_at = excluded.updated_at`,
      [
        item.id,
        item.scopeId,
        item.rewardId,
        item.quantity,
        item.status,
        item.unlockedAt,
        item.expiresAt,
        stringifyJson(item.metadata),
        item.updatedAt || nowIso(),
      ],
    );
    const stored = (await this.listInventory(item.scopeId)).find((entry) => entry.rewardId === item.rewardId);
    if (!stored) throw new Error(progressionRepositoryMessages.inventoryReload);
    return stored;
  }

  async createRedemption(redemption: Omit<RewardRedemption, "id">): Promise<RewardRedemption> {
    const db = await this.executorFactory();
    const stored: RewardRedemption = { ...redemption, id: createId("reward-redemption") };
    await db.execute(`INSERT INTO reward_redemptions (${redemptionColumns}) VALUES ($1, $2, $3, $4, $5, $6)`, [
      stored.id,
      stored.scopeId,
      stored.rewardId,
      stored.costPoints,
      stored.redeemedAt,
      stringifyJson(stored.metadata),
    ]);
    return stored;
  }

  async listRedemptions(scopeId: string, limit = 20): Promise<RewardRedemption[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${redemptionColumns} FROM reward_redemptions WHERE scope_id = $1 ORDER BY redeemed_at DESC LIMIT $2`,
      [scopeId, limit],
    );
    return rows.map(mapRedemption);
  }

  async listEntitlements(scopeId: string): Promise<ReportEntitlement[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${entitlementColumns} FROM report_entitlements WHERE scope_id = $1 ORDER BY expires_at DESC, report_kind ASC`,
      [scopeId],
    );
    return rows.map(mapEntitlement);
  }

  async upsertEntitlement(entitlement: ReportEntitlement): Promise<ReportEntitlement> {
    const db = await this.executorFactory();
    await db.execute(
      `INSERT INTO report_entitlements (${entitlementColumns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)
       ON CONFLICT(id) DO UPDATE SET
         reward_id = excluded.reward_id, report_kind = excluded.report_kind, project_id = excluded.project_id,
         granted_at = excluded.granted_at, expires_at = excluded.expires_at, metadata = excluded.metadata`,
      [
        entitlement.id,
        entitlement.scopeId,
        entitlement.rewardId,
        entitlement.reportKind,
        entitlement.projectId,
        entitlement.grantedAt,
        entitlement.expiresAt,
        stringifyJson(entitlement.metadata),
      ],
    );
    const stored = (await this.listEntitlements(entitlement.scopeId)).find((entry) => entry.id === entitlement.id);
    if (!stored) throw new Error(progressionRepositoryMessages.entitlementReload);
    return stored;
  }

  async listReportDeliveries(
    scopeId: string,
    options: { projectId?: string | null; limit?: number } = {},
  ): Promise<ReportDelivery[]> {
    const db = await this.executorFactory();
    const limit = options.limit ?? 40;
    const rows = options.projectId
      ? await db.select(
          `SELECT ${deliveryColumns} FROM report_deliveries WHERE scope_id = $1 AND project_id = $2
            ORDER BY generated_at DESC LIMIT $3`,
          [scopeId, options.projectId, limit],
        )
      : await db.select(
          `SELECT ${deliveryColumns} FROM report_deliveries WHERE scope_id = $1 ORDER BY generated_at DESC LIMIT $2`,
          [scopeId, limit],
        );
    return rows.map(mapDelivery);
  }

  async upsertReportDelivery(delivery: ReportDelivery): Promise<ReportDelivery> {
    const db = await this.executorFactory();
    await db.execute(
      `INSERT INTO report_deliveries (${deliveryColumns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)
       ON CONFLICT(id) DO UPDATE SET
         title = excluded.title, summary = excluded.summary, payload = excluded.payload,
         generated_at = excluded.generated_at, read_at = excluded.read_at, metadata = excluded.metadata`,
      [
        delivery.id,
        delivery.scopeId,
        delivery.entitlementId,
        delivery.reportKind,
        delivery.projectId,
        delivery.periodKey,
        delivery.title,
        delivery.summary,
        stringifyJson(delivery.payload),
        delivery.generatedAt,
        delivery.readAt,
        stringifyJson(delivery.metadata),
      ],
    );
    const stored = (await this.listReportDeliveries(delivery.scopeId, { limit: 40 })).find(
      (entry) => entry.id === delivery.id,
    );
    if (!stored) throw new Error(progressionRepositoryMessages.deliveryReload);
    return stored;
  }

  async markReportRead(id: string, readAt: string): Promise<void> {
    const db = await this.executorFactory();
    await db.execute("UPDATE report_deliveries SET read_at = $2 WHERE id = $1", [id, readAt]);
  }

  async createProjectCycle(cycle: Omit<ProjectProgressionCycle, "id">): Promise<ProjectProgressionCycle> {
    const db = await this.executorFactory();
    const stored: ProjectProgressionCycle = { ...cycle, id: createId("project-cycle") };
    await db.execute(
      `INSERT INTO project_progression_cycles (${cycleColumns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)`,
      [
        stored.id,
        stored.projectId,
        stored.profileScopeId,
        stored.eventType,
        stored.prestige,
        stored.level,
        stored.lifetimeXp,
        stored.momentumPoints,
        stringifyJson(stored.snapshot),
        stored.completedAt,
      ],
    );
    return stored;
  }

  async listProjectCycles(projectId: string, limit = 20): Promise<ProjectProgressionCycle[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${cycleColumns} FROM project_progression_cycles WHERE project_id = $1 ORDER BY completed_at DESC LIMIT $2`,
      [projectId, limit],
    );
    return rows.map(mapCycle);
  }

  // What the one-time bootstrap credits per project: its tasks (and how many
  // are done), notes, documents and framework instances, counted in SQL.
  async countWorkspaceContent(): Promise<{ perProject: WorkspaceCounts[]; notesOutsideProjects: number }> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT p.id AS project_id,
              (SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id) AS tasks,
              (SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id AND t.status = 'done') AS done_tasks,
              (SELECT COUNT(*) FROM notes n WHERE n.project_id = p.id) AS notes,
              (SELECT COUNT(*) FROM documents d WHERE d.project_id = p.id) AS documents,
              (SELECT COUNT(*) FROM framework_instances f WHERE f.project_id = p.id) AS frameworks
         FROM projects p`,
    );
    const loose = await db.select("SELECT COUNT(*) AS count FROM notes WHERE project_id IS NULL");
    return {
      perProject: rows.map((row) => ({
        projectId: String(row.project_id),
        tasks: Number(row.tasks) || 0,
        doneTasks: Number(row.done_tasks) || 0,
        notes: Number(row.notes) || 0,
        documents: Number(row.documents) || 0,
        frameworks: Number(row.frameworks) || 0,
      })),
      notesOutsideProjects: Number(loose[0]?.count) || 0,
    };
  }
}
