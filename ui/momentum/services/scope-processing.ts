// One award for one scope: gate it, compute its XP, store the profile and the
// event, then the daily touch and any streak milestone. These steps run only
// inside the progression service's queue, so each reads what the one before
// it wrote.
import { createId } from "../../data";
import type { ProgressionRepository } from "../api/progression-repository";
import { actionRule } from "../rules/action-table";
import { computeAwardedXp, isComeback, xpToPoints } from "../rules/award";
import { dayKey } from "../rules/calendar";
import { enrichTaskCompletion, gateProgressionAction, type BlockedReason } from "../rules/gate";
import { applyStreakGap, dayGap, streakMilestones } from "../rules/streaks";
import type { ActionRequest, ProgressionCelebration, ProgressionProfile, ProgressionScope } from "../types";
import { applyAwardToProfile, newProfile } from "./profile-award";

export const recentEventLimit = 260;
const streakActions = new Set(["daily_touch", "streak_3", "streak_7", "streak_30"]);

export interface ScopeTarget {
  scope: ProgressionScope;
  scopeId: string;
  // The project the scope's profile belongs to (null for the user).
  profileProjectId: string | null;
  // The existing project the events name, so they go with it when it is deleted.
  eventProjectId: string | null;
  allowPoints: boolean;
  extraPoints: number;
  // The project's streak days; absent for the user, who counts every day.
  activeWeekdays?: readonly number[];
}

export interface ScopeResult {
  scope: ProgressionScope;
  scopeId: string;
  status: "awarded" | "blocked";
  blockedReason?: BlockedReason;
  awardedXp: number;
  awardedPoints: number;
  profile: ProgressionProfile;
  leveledUp: boolean;
  celebrations: ProgressionCelebration[];
}

export interface ScopeContext {
  repository: ProgressionRepository;
  now: () => Date;
}

const celebration = (title: string, body: string, tone: ProgressionCelebration["tone"]): ProgressionCelebration => ({
  id: createId("celebration"),
  title,
  body,
  tone,
});

export async function getOrCreateProfile(
  context: ScopeContext,
  scope: ProgressionScope,
  scopeId: string,
  projectId: string | null,
): Promise<ProgressionProfile> {
  const stored = await context.repository.getProfile(scope, scopeId);
  if (stored) return stored;
  return context.repository.upsertProfile(newProfile(scope, scopeId, projectId, 0, context.now().toISOString()));
}

export async function processScope(
  context: ScopeContext,
  target: ScopeTarget,
  request: ActionRequest,
): Promise<ScopeResult> {
  const { repository } = context;
  const profile = await getOrCreateProfile(context, target.scope, target.scopeId, target.profileProjectId);
  const events = await repository.listEvents(target.scope, target.scopeId, recentEventLimit);
  const enriched = enrichTaskCompletion(request);
  const gate = gateProgressionAction(events, enriched);
  const baseEvent = {
    scope: target.scope,
    scopeId: target.scopeId,
    projectId: target.eventProjectId,
    action: request.action,
    entityId: request.entityId ?? null,
    fingerprint: gate.fingerprint,
    metadata: enriched.metadata ?? {},
    occurredAt: request.occurredAt,
  };
  if (!gate.allowed) {
    await repository.createEvent({
      ...baseEvent,
      status: "blocked",
      blockedReason: gate.blockedReason ?? null,
      baseXp: actionRule(request.action)?.baseXp ?? 0,
      awardedXp: 0,
      awardedPoints: 0,
      modifiers: [],
    });
    return {
      scope: target.scope,
      scopeId: target.scopeId,
      status: "blocked",
      blockedReason: gate.blockedReason,
      awardedXp: 0,
      awardedPoints: 0,
      profile,
      leveledUp: false,
      celebrations: [],
    };
  }

  const award = computeAwardedXp(profile, enriched);
  const boosts = profile.activeBoosts;
  const consumeRecoveryBoost =
    target.allowPoints && (boosts.recoveryBoostCount ?? 0) > 0 && isComeback(profile, request.occurredAt);
  const consumeXpBurst = target.allowPoints && (boosts.xpBurstCount ?? 0) > 0;
  const points = target.allowPoints ? xpToPoints(award.awardedXp) + target.extraPoints : 0;
  let updated = applyAwardToProfile(profile, {
    xp: award.awardedXp,
    points,
    occurredAt: request.occurredAt,
    consumeRecoveryBoost,
    consumeXpBurst,
  });
  // Only missions move a project's last activity, so its streak counts mission days.
  if (target.scope === "project" && request.action !== "mission_completed") {
    updated = { ...updated, lastActivityAt: profile.lastActivityAt };
  }
  let stored = await repository.upsertProfile(updated);
  await repository.createEvent({
    ...baseEvent,
    status: "awarded",
    blockedReason: null,
    baseXp: award.baseXp,
    awardedXp: award.awardedXp,
    awardedPoints: points,
    modifiers: award.modifiers,
  });
  const celebrations: ProgressionCelebration[] = [];
  const leveledUp = stored.level > profile.level;
  if (leveledUp) {
    const body =
      target.scope === "project"
        ? "Project momentum advanced to the next level."
        : "Your global Tavorin progression advanced.";
    celebrations.push(celebration(`Level ${stored.level}: ${stored.title}`, body, "success"));
  }

  let totalXp = award.awardedXp;
  let totalPoints = points;
  const qualifyingPoints = target.allowPoints ? points : xpToPoints(award.awardedXp);
  const countsForStreak =
    !streakActions.has(request.action) &&
    (target.scope === "project"
      ? request.action === "mission_completed"
      : request.action !== "mission_completed" && qualifyingPoints >= 1);
  if (countsForStreak) {
    const streak = await awardDailyTouchAndStreak(context, target, stored, profile.lastActivityAt, request);
    stored = streak.profile;
    totalXp += streak.xp;
    totalPoints += streak.points;
    celebrations.push(...streak.celebrations);
  }
  return {
    scope: target.scope,
    scopeId: target.scopeId,
    status: "awarded",
    awardedXp: totalXp,
    awardedPoints: totalPoints,
    profile: stored,
    leveledUp,
    celebrations,
  };
}

interface StreakOutcome {
  profile: ProgressionProfile;
  xp: number;
  points: number;
  celebrations: ProgressionCelebration[];
}

async function awardDailyTouchAndStreak(
  context: ScopeContext,
  target: ScopeTarget,
  profile: ProgressionProfile,
  previousActivity: string | null,
  request: ActionRequest,
): Promise<StreakOutcome> {
  const gap = dayGap(previousActivity, request.occurredAt, target.activeWeekdays);
  if (gap === 0) return { profile, xp: 0, points: 0, celebrations: [] };
  const { repository } = context;
  const day = dayKey(request.occurredAt);
  const streak = applyStreakGap(profile.streakDays, profile.activeBoosts, gap, request.occurredAt);
  const touchPoints = target.allowPoints ? xpToPoints(10) : 0;
  let stored = await repository.upsertProfile({
    ...applyAwardToProfile(
      { ...profile, activeBoosts: streak.activeBoosts },
      { xp: 10, points: touchPoints, occurredAt: request.occurredAt },
    ),
    streakDays: Math.max(1, streak.streakDays),
  });
  const event = {
    scope: target.scope,
    scopeId: target.scopeId,
    projectId: target.eventProjectId,
    status: "awarded" as const,
    blockedReason: null,
    modifiers: [],
    occurredAt: request.occurredAt,
  };
  await repository.createEvent({
    ...event,
    action: "daily_touch",
    entityId: request.projectId ?? null,
    fingerprint: `daily_touch|${target.scope}|${target.scopeId}|${day}`,
    baseXp: 10,
    awardedXp: 10,
    awardedPoints: touchPoints,
    metadata: { periodKey: day },
  });
  let xp = 10;
  let points = touchPoints;
  const celebrations: ProgressionCelebration[] = [];
  const milestone = streakMilestones.find((entry) => entry.days === stored.streakDays);
  if (milestone) {
    const milestonePoints = target.allowPoints ? xpToPoints(milestone.xp) + milestone.bonusPoints : 0;
    stored = await repository.upsertProfile(
      applyAwardToProfile(stored, { xp: milestone.xp, points: milestonePoints, occurredAt: request.occurredAt }),
    );
    await repository.createEvent({
      ...event,
      action: milestone.action,
      entityId: request.projectId ?? null,
      fingerprint: `${milestone.action}|${target.scope}|${target.scopeId}|${day}`,
      baseXp: milestone.xp,
      awardedXp: milestone.xp,
      awardedPoints: milestonePoints,
      metadata: { streakDays: milestone.days },
    });
    xp += milestone.xp;
    points += milestonePoints;
    celebrations.push(
      celebration(`Streak milestone: ${milestone.days} days`, "Momentum is holding. Keep it moving.", "success"),
    );
  }
  return { profile: stored, xp, points, celebrations };
}
