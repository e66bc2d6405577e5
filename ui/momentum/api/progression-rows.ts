// Row mappers of the progression tables. Absent numbers read as their
// defaults; a JSON column that does not parse reads as its empty shape, so a
// damaged boosts column reads as no boosts rather than failing every award.
import {
  isPlainObject,
  numberOrNull,
  parseJsonArray,
  parseJsonObject,
  parseStringArray,
  textOr,
  textOrNull,
  type DbRow,
} from "../../data";
import type {
  ActiveBoosts,
  ProgressionEvent,
  ProgressionProfile,
  ProjectProgressionCycle,
  ReportDelivery,
  ReportEntitlement,
  RewardInventoryItem,
  RewardRedemption,
  XpModifier,
} from "../types";

const numberOr = (value: unknown, fallback: number) => numberOrNull(value) ?? fallback;
const scopeOf = (value: unknown) => (value === "project" ? "project" : "user");

function readBoosts(value: unknown): ActiveBoosts {
  const stored = parseJsonObject(value);
  const boosts: ActiveBoosts = {};
  for (const key of ["doubleXpUntil", "quickDoubleXpUntil"] as const) {
    if (typeof stored[key] === "string") boosts[key] = stored[key];
  }
  for (const key of ["streakFreezeCount", "recoveryBoostCount", "streakRecoveryCount", "xpBurstCount"] as const) {
    const count = numberOrNull(stored[key]);
    if (count !== null) boosts[key] = Math.max(0, Math.floor(count));
  }
  const pending = stored.pendingStreakRecovery;
  if (isPlainObject(pending) && typeof pending.expiresAt === "string") {
    boosts.pendingStreakRecovery = {
      previousStreakDays: numberOr(pending.previousStreakDays, 0),
      expiresAt: pending.expiresAt,
    };
  } else if (pending === null) {
    boosts.pendingStreakRecovery = null;
  }
  for (const key of ["bonusColorIds", "bonusIconIds"] as const) {
    if (Array.isArray(stored[key]))
      boosts[key] = (stored[key] as unknown[]).filter((id): id is string => typeof id === "string");
  }
  return boosts;
}

export function mapProfile(row: DbRow): ProgressionProfile {
  const subRank = numberOrNull(row.sub_rank);
  return {
    id: String(row.id),
    scope: scopeOf(row.scope),
    scopeId: textOr(row.scope_id),
    projectId: textOrNull(row.project_id),
    currentXp: numberOr(row.current_xp, 0),
    lifetimeXp: numberOr(row.lifetime_xp, 0),
    momentumPoints: numberOr(row.momentum_points, 0),
    level: numberOr(row.level, 1),
    subRank: subRank === 2 || subRank === 3 ? subRank : 1,
    prestige: numberOr(row.prestige, 0),
    title: textOr(row.title),
    streakDays: numberOr(row.streak_days, 0),
    lastActivityAt: textOrNull(row.last_activity_at),
    activeBoosts: readBoosts(row.active_boosts),
    legacyStats: parseJsonObject(row.legacy_stats),
    unlockedRewardIds: parseStringArray(row.unlocked_reward_ids),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
  };
}

export function mapEvent(row: DbRow): ProgressionEvent {
  return {
    id: String(row.id),
    scope: scopeOf(row.scope),
    scopeId: textOr(row.scope_id),
    projectId: textOrNull(row.project_id),
    action: textOr(row.action),
    entityId: textOrNull(row.entity_id),
    fingerprint: textOr(row.fingerprint),
    status: row.status === "blocked" ? "blocked" : "awarded",
    blockedReason: textOrNull(row.blocked_reason),
    baseXp: numberOr(row.base_xp, 0),
    awardedXp: numberOr(row.awarded_xp, 0),
    awardedPoints: numberOr(row.awarded_points, 0),
    modifiers: parseJsonArray(row.modifiers).filter(isPlainObject) as unknown as XpModifier[],
    metadata: parseJsonObject(row.metadata),
    occurredAt: textOr(row.occurred_at),
    createdAt: textOr(row.created_at),
  };
}

export function mapInventory(row: DbRow): RewardInventoryItem {
  return {
    id: String(row.id),
    scopeId: textOr(row.scope_id),
    rewardId: textOr(row.reward_id),
    quantity: numberOr(row.quantity, 0),
    status: textOr(row.status, "inventory") as RewardInventoryItem["status"],
    unlockedAt: textOr(row.unlocked_at),
    expiresAt: textOrNull(row.expires_at),
    metadata: parseJsonObject(row.metadata),
    updatedAt: textOr(row.updated_at),
  };
}

export function mapRedemption(row: DbRow): RewardRedemption {
  return {
    id: String(row.id),
    scopeId: textOr(row.scope_id),
    rewardId: textOr(row.reward_id),
    costPoints: numberOr(row.cost_points, 0),
    redeemedAt: textOr(row.redeemed_at),
    metadata: parseJsonObject(row.metadata),
  };
}

export function mapEntitlement(row: DbRow): ReportEntitlement {
  return {
    id: String(row.id),
    scopeId: textOr(row.scope_id),
    rewardId: textOr(row.reward_id),
    reportKind: textOr(row.report_kind),
    projectId: textOrNull(row.project_id),
    grantedAt: textOr(row.granted_at),
    expiresAt: textOr(row.expires_at),
    metadata: parseJsonObject(row.metadata),
  };
}

export function mapDelivery(row: DbRow): ReportDelivery {
  return {
    id: String(row.id),
    scopeId: textOr(row.scope_id),
    entitlementId: textOr(row.entitlement_id),
    reportKind: textOr(row.report_kind),
    projectId: textOrNull(row.project_id),
    periodKey: textOr(row.period_key),
    title: textOr(row.title),
    summary: textOr(row.summary),
    payload: parseJsonObject(row.payload),
    generatedAt: textOr(row.generated_at),
    readAt: textOrNull(row.read_at),
    metadata: parseJsonObject(row.metadata),
  };
}

export function mapCycle(row: DbRow): ProjectProgressionCycle {
  return {
    id: String(row.id),
    projectId: textOr(row.project_id),
    profileScopeId: textOr(row.profile_scope_id),
    eventType: row.event_type === "completed" ? "completed" : "prestige",
    prestige: numberOr(row.prestige, 0),
    level: numberOr(row.level, 1),
    lifetimeXp: numberOr(row.lifetime_xp, 0),
    momentumPoints: numberOr(row.momentum_points, 0),
    snapshot: parseJsonObject(row.snapshot),
    completedAt: textOr(row.completed_at),
  };
}
