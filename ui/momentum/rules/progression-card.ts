// What the XP bars show of a profile: the stored level with its progress, and
// for the workspace bars the progress within the current sub-rank.
import type { ProgressionProfile } from "../types";
import { capXpOf, levelSpan, levelTableOf, subRankLabel, type LevelStep, type SubRankLabel } from "./levels";

export interface ProgressionCard {
  capXp: number;
  currentXp: number;
  currentXpIntoLevel: number;
  lastActivityAt: string | null;
  level: number;
  levelProgressPercent: number;
  nextLevelTitle: string | null;
  points: number;
  prestige: number;
  streakDays: number;
  subRank: SubRankLabel;
  title: string;
}

// Built from the stored level, not recomputed from the XP.
export function buildProgressionCard(profile: ProgressionProfile): ProgressionCard {
  const table = levelTableOf(profile.scope);
  const step = table.find((entry) => entry.level === profile.level) ?? table[0]!;
  const into = Math.max(0, profile.currentXp - step.totalXp);
  const span = levelSpan(table, step.level);
  return {
    capXp: capXpOf(profile.scope),
    currentXp: profile.currentXp,
    currentXpIntoLevel: into,
    lastActivityAt: profile.lastActivityAt,
    level: profile.level,
    levelProgressPercent: Math.min(100, Math.round((into / span) * 100)),
    nextLevelTitle: table.find((entry) => entry.level === step.level + 1)?.title ?? null,
    points: profile.momentumPoints,
    prestige: profile.prestige,
    streakDays: profile.streakDays,
    subRank: subRankLabel(profile.subRank),
    title: profile.title || step.title,
  };
}

export interface SubRankProgress {
  currentIntoSubRank: number;
  progressPercent: number;
  subRankLabel: SubRankLabel | "";
  subRankSpan: number;
}

export function subRankProgress(
  card: ProgressionCard | null | undefined,
  table: readonly LevelStep[],
): SubRankProgress {
  const none: SubRankProgress = { currentIntoSubRank: 0, progressPercent: 0, subRankLabel: "", subRankSpan: 1 };
  if (!card || !table.some((entry) => entry.level === card.level)) return none;
  const span = levelSpan(table, card.level);
  const a = Math.ceil(span / 3);
  const b = Math.ceil((span * 2) / 3);
  const into = Math.max(0, card.currentXpIntoLevel);
  const [start, rankSpan] =
    card.subRank === "I" ? [0, a] : card.subRank === "II" ? [a, Math.max(1, b - a)] : [b, Math.max(1, span - b)];
  const current = Math.min(rankSpan, Math.max(0, into - start));
  return {
    currentIntoSubRank: current,
    progressPercent: Math.min(100, (current / Math.max(1, rankSpan)) * 100),
    subRankLabel: card.subRank,
    subRankSpan: Math.max(1, rankSpan),
  };
}
