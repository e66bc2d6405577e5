// The progression records as the front end sees them, mirrored from the
// progression tables, and the views the momentum panels are drawn from.
// Every time is an ISO 8601 UTC text with milliseconds, so comparing two of
// them as text orders them in time; the gate and the reports rely on that.
import type { JsonObject } from "../data";
import type { ProgressionScope } from "./rules/levels";

export type { ProgressionScope } from "./rules/levels";
export type { ActionRequest } from "../data";

export interface PendingStreakRecovery {
  previousStreakDays: number;
  expiresAt: string;
}

export interface ActiveBoosts {
  doubleXpUntil?: string;
  quickDoubleXpUntil?: string;
  streakFreezeCount?: number;
  recoveryBoostCount?: number;
  streakRecoveryCount?: number;
  xpBurstCount?: number;
  pendingStreakRecovery?: PendingStreakRecovery | null;
  bonusColorIds?: string[];
  bonusIconIds?: string[];
}

export interface ProgressionProfile {
  id: string;
  scope: ProgressionScope;
  scopeId: string;
  projectId: string | null;
  currentXp: number;
  lifetimeXp: number;
  momentumPoints: number;
  level: number;
  subRank: 1 | 2 | 3;
  prestige: number;
  title: string;
  streakDays: number;
  lastActivityAt: string | null;
  activeBoosts: ActiveBoosts;
  legacyStats: JsonObject;
  unlockedRewardIds: string[];
  createdAt: string;
  updatedAt: string;
}

export interface XpModifier {
  id: string;
  label: string;
  type: "multiplier" | "flat";
  value: number;
}

export type ProgressionEventStatus = "awarded" | "blocked";

export interface ProgressionEvent {
  id: string;
  scope: ProgressionScope;
  scopeId: string;
  projectId: string | null;
  action: string;
  entityId: string | null;
  fingerprint: string;
  status: ProgressionEventStatus;
  blockedReason: string | null;
  baseXp: number;
  awardedXp: number;
  awardedPoints: number;
  modifiers: XpModifier[];
  metadata: JsonObject;
  occurredAt: string;
  createdAt: string;
}

export type RewardInventoryStatus = "inventory" | "active" | "unlocked" | "expired";

export interface RewardInventoryItem {
  id: string;
  scopeId: string;
  rewardId: string;
  quantity: number;
  status: RewardInventoryStatus;
  unlockedAt: string;
  expiresAt: string | null;
  metadata: JsonObject;
  updatedAt: string;
}

export interface RewardRedemption {
  id: string;
  scopeId: string;
  rewardId: string;
  costPoints: number;
  redeemedAt: string;
  metadata: JsonObject;
}

export interface ReportEntitlement {
  id: string;
  scopeId: string;
  rewardId: string;
  reportKind: string;
  projectId: string | null;
  grantedAt: string;
  expiresAt: string;
  metadata: JsonObject;
}

export interface ReportDelivery {
  id: string;
  scopeId: string;
  entitlementId: string;
  reportKind: string;
  projectId: string | null;
  periodKey: string;
  title: string;
  summary: string;
  payload: JsonObject;
  generatedAt: string;
  readAt: string | null;
  metadata: JsonObject;
}

export interface ProjectProgressionCycle {
  id: string;
  projectId: string;
  profileScopeId: string;
  eventType: "prestige" | "completed";
  prestige: number;
  level: number;
  lifetimeXp: number;
  momentumPoints: number;
  snapshot: JsonObject;
  completedAt: string;
}

export type CelebrationTone = "success" | "reward" | "info" | "mission";

export interface ProgressionCelebration {
  id: string;
  title: string;
  body: string;
  tone: CelebrationTone;
  presentation?: "mission_modal";
  awardedXp?: number;
  missionTitle?: string;
  missionDifficulty?: string;
}

export const userScopeId = "workspace-user";
