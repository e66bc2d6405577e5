// The project badge's palettes and the rules for which choices the user's
// momentum level unlocks. A project's appearance lives in its metadata; any id
// outside these lists reads as the default, so a badge can always be drawn.
import { type JsonObject, projectColorIds, projectIconIds } from "../../data";

export interface AppearanceColor {
  id: string;
  label: string;
  hex: string;
}

export interface AppearanceIcon {
  id: string;
  label: string;
}

export type ProjectIconEffect = "none" | "pulse-border" | "gradient-border" | "shimmer";

export interface AppearanceEffect {
  id: ProjectIconEffect;
  label: string;
  description: string;
  level: number;
}

const colorLabel = (id: string) => id[0]!.toUpperCase() + id.slice(1);

const colorHex: Record<string, string> = {
  rose: "#f43f5e",
  emerald: "#10b981",
  sky: "#0ea5e9",
  orange: "#f97316",
  indigo: "#6366f1",
  violet: "#8b5cf6",
  teal: "#14b8a6",
  amber: "#f59e0b",
  lime: "#84cc16",
  slate: "#64748b",
  cyan: "#06b6d4",
  fuchsia: "#d946ef",
  crimson: "#dc2626",
  zinc: "#71717a",
  coral: "#ff6b6b",
  mint: "#2dd4bf",
  navy: "#1e3a8a",
  gold: "#ca8a04",
  plum: "#9333ea",
  sage: "#65a30d",
  peach: "#fdba74",
  cobalt: "#2563eb",
  maroon: "#881337",
  olive: "#4d7c0f",
  cerulean: "#0284c7",
  magenta: "#c026d3",
  charcoal: "#374151",
  buttercup: "#fde047",
};

const baseColorCount = 14;
const baseIconCount = 73;
const iconLabelExceptions: Record<string, string> = { cpu: "CPU", alarm: "Alarm Clock", "lamp-desk": "Lamp" };
const iconLabel = (id: string) =>
  iconLabelExceptions[id] ??
  id
    .split("-")
    .map((word) => word[0]!.toUpperCase() + word.slice(1))
    .join(" ");

export const projectColors: readonly AppearanceColor[] = projectColorIds.map((id) => ({
  id,
  label: colorLabel(id),
  hex: colorHex[id]!,
}));
export const baseProjectColors = projectColors.slice(0, baseColorCount);
export const vaultProjectColors = projectColors.slice(baseColorCount);

export const projectIcons: readonly AppearanceIcon[] = projectIconIds.map((id) => ({ id, label: iconLabel(id) }));
export const baseProjectIcons = projectIcons.slice(0, baseIconCount);
export const vaultProjectIcons = projectIcons.slice(baseIconCount);

export const projectIconEffects: readonly AppearanceEffect[] = [
  { id: "none", label: "None", description: "Standard icon styling.", level: 1 },
  { id: "pulse-border", label: "Pulse border", description: "Animated border glow.", level: 6 },
  { id: "gradient-border", label: "Gradient border", description: "Multicolor border treatment.", level: 8 },
  { id: "shimmer", label: "Shimmer", description: "Animated highlight sweep.", level: 10 },
];

export const userLevelTitles = [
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
] as const;

export interface ProjectAppearance {
  favorite: boolean;
  sidebarOrder: number;
  icon: string;
  color: string;
  effect: ProjectIconEffect;
}

function numericOrder(value: unknown): number | null {
  if (typeof value === "number" && Number.isFinite(value)) return value;
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value);
    if (Number.isFinite(parsed)) return parsed;
  }
  return null;
}

const iconIdSet = new Set<string>(projectIconIds);
const colorIdSet = new Set<string>(projectColorIds);
const effectIds = new Set<string>(projectIconEffects.map((effect) => effect.id));

export function readProjectAppearance(metadata: JsonObject): ProjectAppearance {
  const { icon, color, iconEffect } = metadata;
  return {
    favorite: metadata.favorite === true,
    sidebarOrder: numericOrder(metadata.sidebarOrder) ?? Number.MAX_SAFE_INTEGER,
    icon: typeof icon === "string" && iconIdSet.has(icon) ? icon : "briefcase",
    color: typeof color === "string" && colorIdSet.has(color) ? color : "indigo",
    effect: typeof iconEffect === "string" && effectIds.has(iconEffect) ? (iconEffect as ProjectIconEffect) : "none",
  };
}

export const colorById = (id: string): AppearanceColor =>
  projectColors.find((color) => color.id === id) ?? projectColors[0]!;

export interface AppearanceUnlocks {
  unlockedColorIds: string[];
  unlockedColorCount: number;
  unlockedIconIds: string[];
  unlockedIconCount: number;
  unlockedEffectIds: ProjectIconEffect[];
}

export interface AppearanceProgress {
  level: number;
  subRank: number;
  bonusColorIds?: readonly string[];
  bonusIconIds?: readonly string[];
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, Math.round(value) || low));

function union(base: readonly string[], bonus: readonly string[], all: readonly string[]): string[] {
  const chosen = new Set([...base, ...bonus.filter((id) => all.includes(id))]);
  return all.filter((id) => chosen.has(id));
}

// Without a progression profile the user counts as level 1, sub-rank 1.
export function appearanceUnlocks(progress?: AppearanceProgress | null): AppearanceUnlocks {
  const level = clamp(progress?.level ?? 1, 1, 10);
  const subRank = level === 10 ? 1 : clamp(progress?.subRank ?? 1, 1, 3);
  const rank = level === 10 ? 28 : (level - 1) * 3 + subRank;
  const iconCount = Math.min(baseIconCount, 10 + (rank - 1) * 2);
  const colorCount = Math.min(baseColorCount, 5 + (level - 1));
  const unlockedIconIds = union(
    baseProjectIcons.slice(0, iconCount).map((icon) => icon.id),
    progress?.bonusIconIds ?? [],
    projectIconIds,
  );
  const unlockedColorIds = union(
    baseProjectColors.slice(0, colorCount).map((color) => color.id),
    progress?.bonusColorIds ?? [],
    projectColorIds,
  );
  return {
    unlockedColorIds,
    unlockedColorCount: unlockedColorIds.length,
    unlockedIconIds,
    unlockedIconCount: unlockedIconIds.length,
    unlockedEffectIds: projectIconEffects.filter((effect) => effect.level <= level).map((effect) => effect.id),
  };
}

export interface UnlockLevel {
  level: number | null;
  label: string;
}

const levelLabel = (level: number): UnlockLevel => ({ level, label: `Level ${level}: ${userLevelTitles[level - 1]}` });
const vault: UnlockLevel = { level: null, label: "Reward Vault" };

export function unlockLevelOfIcon(id: string): UnlockLevel {
  const index = baseProjectIcons.findIndex((icon) => icon.id === id);
  if (index < 0) return vault;
  const rank = index < 10 ? 1 : Math.floor((index - 10) / 2) + 2;
  return levelLabel(rank >= 28 ? 10 : Math.floor((rank - 1) / 3) + 1);
}

export function unlockLevelOfColor(id: string): UnlockLevel {
  const index = baseProjectColors.findIndex((color) => color.id === id);
  if (index < 0) return vault;
  return levelLabel(index < 5 ? 1 : index - 3);
}

export function unlockLevelOfEffect(id: string): UnlockLevel {
  return levelLabel(projectIconEffects.find((effect) => effect.id === id)?.level ?? 1);
}

// Draws up to `count` of the candidates without repetition.
export type RandomSource = () => number;

function drawWithoutRepetition<T>(candidates: readonly T[], count: number, random: RandomSource): T[] {
  const pool = [...candidates];
  const drawn: T[] = [];
  while (drawn.length < count && pool.length > 0) {
    const index = Math.min(pool.length - 1, Math.floor(random() * pool.length));
    drawn.push(pool.splice(index, 1)[0]!);
  }
  return drawn;
}

export function pickVaultColors(
  unlocks: AppearanceUnlocks,
  count: number,
  random: RandomSource = Math.random,
): AppearanceColor[] {
  const owned = new Set(unlocks.unlockedColorIds);
  return drawWithoutRepetition(
    vaultProjectColors.filter((color) => !owned.has(color.id)),
    count,
    random,
  );
}

export function pickVaultIcons(
  unlocks: AppearanceUnlocks,
  count: number,
  random: RandomSource = Math.random,
): AppearanceIcon[] {
  const owned = new Set(unlocks.unlockedIconIds);
  return drawWithoutRepetition(
    vaultProjectIcons.filter((icon) => !owned.has(icon.id)),
    count,
    random,
  );
}

// "Unlocked Coral. Unlocked Anchor, Atom": colours first, then icons.
export function appearanceUnlockText(colors: readonly AppearanceColor[], icons: readonly AppearanceIcon[]): string {
  const sentences = [colors, icons]
    .filter((items) => items.length > 0)
    .map((items) => `Unlocked ${items.map((item) => item.label).join(", ")}`);
  return sentences.join(". ");
}
