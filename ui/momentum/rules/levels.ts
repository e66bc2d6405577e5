// The two level ladders and how a profile's XP is placed on them. Each level
// starts at its total XP; the cap of a scope is the total of its last level.
// Sub-ranks I, II and III split every level into thirds (level 10 has none).
export type ProgressionScope = "user" | "project";

export interface LevelStep {
  level: number;
  title: string;
  totalXp: number;
}

const ladder = (titles: readonly string[], totals: readonly number[]): LevelStep[] =>
  titles.map((title, index) => ({ level: index + 1, title, totalXp: totals[index]! }));

export const userLevelTable: readonly LevelStep[] = ladder(
  [
    "Explorer",
    "Builder",
    "Operator",
    "Planner",
    "Strategist",
    "Navigator",
    "Vanguard",
    "Pathfinder",
    "Commander",
    "Visionary",
  ],
  [0, 5_000, 15_000, 35_000, 75_000, 150_000, 300_000, 500_000, 750_000, 1_000_000],
);

export const projectLevelTable: readonly LevelStep[] = ladder(
  [
    "Initiated",
    "Defined",
    "Organized",
    "Operational",
    "Advancing",
    "Performing",
    "Accelerating",
    "Optimized",
    "Strategic",
    "Leading",
  ],
  [0, 1_000, 3_000, 7_000, 12_000, 18_000, 26_000, 35_000, 43_000, 50_000],
);

export const levelTableOf = (scope: ProgressionScope): readonly LevelStep[] =>
  scope === "user" ? userLevelTable : projectLevelTable;

export const capXpOf = (scope: ProgressionScope): number => levelTableOf(scope).at(-1)!.totalXp;

export const subRankLabels = ["I", "II", "III"] as const;
export type SubRankLabel = (typeof subRankLabels)[number];

export function subRankLabel(subRank: number): SubRankLabel {
  return subRank === 1 ? "I" : subRank === 2 ? "II" : "III";
}

// The XP between a level's start and the next level's (or the cap), at least 1.
export function levelSpan(table: readonly LevelStep[], level: number): number {
  const step = table.find((entry) => entry.level === level);
  if (!step) return 1;
  const next = table.find((entry) => entry.level === level + 1);
  const end = next ? next.totalXp : table.at(-1)!.totalXp;
  return Math.max(1, end - step.totalXp);
}

export interface LevelState {
  currentXp: number;
  level: number;
  subRank: 1 | 2 | 3;
  title: string;
}

export function levelStateForXp(scope: ProgressionScope, xp: number): LevelState {
  const table = levelTableOf(scope);
  const currentXp = Math.min(capXpOf(scope), Math.max(0, Number.isFinite(xp) ? xp : 0));
  const step = [...table].reverse().find((entry) => entry.totalXp <= currentXp) ?? table[0]!;
  const span = levelSpan(table, step.level);
  const into = currentXp - step.totalXp;
  const subRank = into >= Math.ceil((span * 2) / 3) ? 3 : into >= Math.ceil(span / 3) ? 2 : 1;
  return { currentXp, level: step.level, subRank, title: step.title };
}
