// How much XP an allowed action earns, and the Momentum Points that XP gives.
// Modifiers apply in a fixed order and every multiplication is rounded at
// once (halves up), so the same request always earns the same whole number.
import type { ActionRequest, ProgressionProfile, XpModifier } from "../types";
import { actionRule } from "./action-table";
import { dayMs, timeOf } from "./calendar";
import type { TaskDifficulty } from "./gate";

export const awardConstants = {
  priorityBonusXp: 40,
  overdueRecoveryBonusXp: 35,
  xpBurstBonusXp: 100,
  comebackAfterMs: 7 * dayMs,
} as const;

export const difficultyMultipliers: Record<TaskDifficulty, number> = { easy: 1, medium: 1.2, hard: 1.6 };

export interface AwardedXp {
  awardedXp: number;
  baseXp: number;
  modifiers: XpModifier[];
}

// The small offset keeps a product such as 45 × 1.1 = 49.5 from rounding down
// when binary floating point stores it as 49.49999….
const roundHalfUp = (value: number) => Math.round(value + 1e-9);
const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function isComeback(profile: ProgressionProfile, occurredAt: string): boolean {
  const last = timeOf(profile.lastActivityAt);
  return Number.isFinite(last) && timeOf(occurredAt) - last >= awardConstants.comebackAfterMs;
}

export function computeAwardedXp(profile: ProgressionProfile, request: ActionRequest): AwardedXp {
  const metadata = request.metadata ?? {};
  const modifiers: XpModifier[] = [];
  let xp: number;
  if (
    request.action === "mission_completed" &&
    typeof metadata.missionXp === "number" &&
    Number.isFinite(metadata.missionXp)
  ) {
    xp = Math.max(0, roundHalfUp(metadata.missionXp));
  } else {
    xp = actionRule(request.action)?.baseXp ?? 0;
  }
  const baseXp = request.action === "mission_completed" ? xp : (actionRule(request.action)?.baseXp ?? 0);
  const multiply = (id: string, label: string, value: number) => {
    xp = roundHalfUp(xp * value);
    modifiers.push({ id, label, type: "multiplier", value });
  };
  const add = (id: string, label: string, value: number) => {
    xp += value;
    modifiers.push({ id, label, type: "flat", value });
  };

  if (request.action === "task_completed") {
    const difficulty = (metadata.effectiveDifficulty as TaskDifficulty | undefined) ?? "easy";
    const multiplier = difficultyMultipliers[difficulty] ?? 1;
    if (multiplier !== 1) multiply(`difficulty:${difficulty}`, `${capitalised(difficulty)} difficulty`, multiplier);
    if (metadata.priority === "high" || metadata.priority === "critical") {
      add(
        `priority:${metadata.priority}`,
        `${capitalised(metadata.priority)} priority`,
        awardConstants.priorityBonusXp,
      );
    }
    if (metadata.overdueRecovered === true)
      add("overdue_recovery", "Overdue recovery", awardConstants.overdueRecoveryBonusXp);
  }
  const streak = profile.streakDays;
  if (streak >= 30) multiply("streak_multiplier", "Streak multiplier", 1.25);
  else if (streak >= 7) multiply("streak_multiplier", "Streak multiplier", 1.1);
  if (isComeback(profile, request.occurredAt)) {
    multiply("comeback_multiplier", "Comeback bonus", (profile.activeBoosts.recoveryBoostCount ?? 0) > 0 ? 2.3 : 1.15);
  }
  const boosts = profile.activeBoosts;
  const doubleUntil = [boosts.doubleXpUntil, boosts.quickDoubleXpUntil].some(
    (until) => typeof until === "string" && timeOf(until) >= timeOf(request.occurredAt),
  );
  if (doubleUntil) multiply("double_xp_boost", "Double XP boost", 2);
  if ((boosts.xpBurstCount ?? 0) > 0) add("xp_burst", "XP Burst", awardConstants.xpBurstBonusXp);
  return { awardedXp: xp, baseXp, modifiers };
}

export function xpToPoints(xp: number): number {
  if (!(xp >= 10)) return 0;
  return Math.max(1, Math.floor(xp / 10));
}
