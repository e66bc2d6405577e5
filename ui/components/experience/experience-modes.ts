// The two experiences a project runs in, and the streak-day rule of momentum
// projects: weekdays 0 (Sunday) to 6 (Saturday), sorted, each once, never empty.
import type { ExperienceMode } from "../../data";

export interface ExperienceModeOption {
  id: ExperienceMode;
  title: string;
  description: string;
  badge: string;
  badgeTone: "plain" | "amber";
  chips: readonly string[];
}

export const experienceModeOptions: readonly ExperienceModeOption[] = [
  {
    id: "standard",
    title: "Standard",
    description: "A focused workspace for strategy, tasks, and delivery—without levels, missions, or streaks.",
    badge: "Default",
    badgeTone: "plain",
    chips: ["Strategy", "Tasks", "Insights"],
  },
  {
    id: "momentum",
    title: "Momentum",
    description: "Layer on XP, daily missions, streaks, and a reward vault so progress stays visible and motivating.",
    badge: "Beta",
    badgeTone: "amber",
    chips: ["Levels", "Missions", "Streaks"],
  },
];

export const defaultStreakDays: readonly number[] = [1, 2, 3, 4, 5];

// Choosing an unselected day adds it; choosing a selected one removes it,
// unless it is the last one left.
export function toggleStreakDay(days: readonly number[], day: number): number[] {
  if (days.includes(day)) return days.length > 1 ? days.filter((value) => value !== day) : [...days];
  return [...days, day].sort((a, b) => a - b);
}
