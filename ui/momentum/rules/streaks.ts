// Streaks: how many momentum days lie between two activities, and what a gap
// does to a streak. The user streak counts calendar days; a project's counts
// only its active weekdays (Monday to Friday unless the project chose others).
import type { ActiveBoosts } from "../types";
import { dayKey, dayMs, hourMs, localMidnight, timeOf } from "./calendar";

export const streakMilestones = [
  { days: 3, action: "streak_3", xp: 25, bonusPoints: 15 },
  { days: 7, action: "streak_7", xp: 75, bonusPoints: 40 },
  { days: 30, action: "streak_30", xp: 300, bonusPoints: 150 },
] as const;

export const streakRecoveryWindowMs = 48 * hourMs;

// Days from the previous activity to the new one; 0 means "the same momentum
// day (or earlier)", so nothing about the streak changes.
export function dayGap(previous: string | null, next: string, activeWeekdays?: readonly number[]): number {
  const nextTime = timeOf(next);
  if (!Number.isFinite(nextTime)) return 0;
  const nextDay = localMidnight(new Date(nextTime));
  const previousTime = timeOf(previous);
  if (!Number.isFinite(previousTime)) {
    return !activeWeekdays || activeWeekdays.includes(nextDay.getDay()) ? 1 : 0;
  }
  const previousDay = localMidnight(new Date(previousTime));
  if (dayKey(nextDay) <= dayKey(previousDay)) return 0;
  if (!activeWeekdays) return Math.round((nextDay.getTime() - previousDay.getTime()) / dayMs);
  let count = 0;
  const cursor = new Date(previousDay);
  while (dayKey(cursor) < dayKey(nextDay)) {
    cursor.setDate(cursor.getDate() + 1);
    if (activeWeekdays.includes(cursor.getDay())) count += 1;
  }
  return count;
}

export interface StreakGapOutcome {
  streakDays: number;
  activeBoosts: ActiveBoosts;
}

export function applyStreakGap(
  streakDays: number,
  boosts: ActiveBoosts,
  gap: number,
  occurredAt: string,
): StreakGapOutcome {
  if (gap <= 0) return { streakDays, activeBoosts: boosts };
  if (gap === 1)
    return { streakDays: Math.max(1, streakDays + 1), activeBoosts: { ...boosts, pendingStreakRecovery: null } };
  if (gap === 2 && (boosts.streakFreezeCount ?? 0) > 0) {
    return {
      streakDays: Math.max(1, streakDays + 1),
      activeBoosts: { ...boosts, streakFreezeCount: (boosts.streakFreezeCount ?? 0) - 1, pendingStreakRecovery: null },
    };
  }
  if (gap === 2) {
    const expiresAt = new Date(timeOf(occurredAt) + streakRecoveryWindowMs).toISOString();
    return {
      streakDays: 1,
      activeBoosts: { ...boosts, pendingStreakRecovery: { previousStreakDays: streakDays, expiresAt } },
    };
  }
  return { streakDays: 1, activeBoosts: { ...boosts, pendingStreakRecovery: null } };
}
