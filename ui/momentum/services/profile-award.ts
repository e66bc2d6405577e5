// Applying XP and points to a profile, and creating the profiles themselves.
// Current XP stops at the scope's cap while lifetime XP keeps counting.
import type { JsonObject } from "../../data";
import { capXpOf, levelStateForXp } from "../rules/levels";
import type { ProgressionProfile, ProgressionScope } from "../types";

export const profileIdOf = (scope: ProgressionScope, scopeId: string) => `progression-profile:${scope}:${scopeId}`;

export function newProfile(
  scope: ProgressionScope,
  scopeId: string,
  projectId: string | null,
  xp: number,
  now: string,
  legacyStats: JsonObject = {},
): ProgressionProfile {
  const state = levelStateForXp(scope, xp);
  return {
    id: profileIdOf(scope, scopeId),
    scope,
    scopeId,
    projectId,
    currentXp: state.currentXp,
    lifetimeXp: state.currentXp,
    momentumPoints: 0,
    level: state.level,
    subRank: state.subRank,
    prestige: 0,
    title: state.title,
    streakDays: 0,
    lastActivityAt: null,
    activeBoosts: {},
    legacyStats,
    unlockedRewardIds: [],
    createdAt: now,
    updatedAt: now,
  };
}

export interface AwardApplication {
  xp: number;
  points: number;
  occurredAt: string;
  consumeRecoveryBoost?: boolean;
  consumeXpBurst?: boolean;
}

export function applyAwardToProfile(profile: ProgressionProfile, award: AwardApplication): ProgressionProfile {
  const currentXp = Math.min(capXpOf(profile.scope), profile.currentXp + award.xp);
  const state = levelStateForXp(profile.scope, currentXp);
  const boosts = { ...profile.activeBoosts };
  if (award.consumeRecoveryBoost) boosts.recoveryBoostCount = Math.max(0, (boosts.recoveryBoostCount ?? 0) - 1);
  if (award.consumeXpBurst) boosts.xpBurstCount = Math.max(0, (boosts.xpBurstCount ?? 0) - 1);
  return {
    ...profile,
    currentXp: state.currentXp,
    lifetimeXp: profile.lifetimeXp + award.xp,
    momentumPoints: profile.momentumPoints + (award.points > 0 ? award.points : 0),
    level: state.level,
    subRank: state.subRank,
    title: state.title,
    activeBoosts: boosts,
    lastActivityAt: award.occurredAt,
    updatedAt: award.occurredAt,
  };
}
