// The reward vault: what each reward costs, what it does to the user's boosts
// and which inventory row it leaves. Colour and icon drops draw at random from
// the vault items the user does not own yet; the draw is passed in so tests
// can fix it.
import {
  appearanceUnlocks,
  appearanceUnlockText,
  pickVaultColors,
  pickVaultIcons,
  type AppearanceColor,
  type AppearanceIcon,
  type RandomSource,
} from "../../components";
import type { ActiveBoosts, ProgressionProfile, RewardInventoryStatus } from "../types";
import { dayMs, hourMs, timeOf } from "./calendar";

export type RewardCategory = "productivity" | "motivation" | "personalization";

export interface RewardDefinition {
  id: string;
  name: string;
  category: RewardCategory;
  costPoints: number;
  description: string;
  kind: "consumable";
}

const reward = (
  id: string,
  name: string,
  category: RewardCategory,
  costPoints: number,
  description: string,
): RewardDefinition => ({
  id,
  name,
  category,
  costPoints,
  description,
  kind: "consumable",
});

export const rewardCatalogue: readonly RewardDefinition[] = [
  reward(
    "quick_double",
    "Quick Double",
    "productivity",
    600,
    "Activate 4 hours of double XP on eligible momentum actions.",
  ),
  reward("xp_burst", "XP Burst", "productivity", 900, "Add +100 bonus XP to your next eligible momentum action."),
  reward(
    "double_xp_day",
    "Double XP Day",
    "productivity",
    1000,
    "Activate 24 hours of double XP on eligible momentum actions.",
  ),
  reward(
    "streak_freeze",
    "Streak Freeze",
    "motivation",
    1500,
    "Bank proactive protection. Auto-applies when you return exactly one day late.",
  ),
  reward(
    "recovery_boost",
    "Recovery Boost",
    "productivity",
    1800,
    "Bank a 2× comeback XP boost after 7+ days away from momentum.",
  ),
  reward(
    "streak_recovery",
    "Streak Recovery",
    "motivation",
    2200,
    "Bank a reactive fix. Restore a streak lost from one missed day within 48 hours.",
  ),
  reward(
    "color_drop",
    "Color Drop",
    "personalization",
    1300,
    "Unlock 1 exclusive project color only available from the Reward Vault.",
  ),
  reward(
    "icon_pack",
    "Icon Pack",
    "personalization",
    2000,
    "Unlock 2 exclusive project icons only available from the Reward Vault.",
  ),
];

export const rewardMessages = {
  unknown: (id: string) => `Unknown reward definition: ${id}`,
  notEnoughPoints: "Not enough Momentum Points for this reward.",
  allColorsUnlocked: "All Reward Vault colors are already unlocked.",
  allIconsUnlocked: "All Reward Vault icons are already unlocked.",
} as const;

export const rewardById = (id: string): RewardDefinition | undefined =>
  rewardCatalogue.find((entry) => entry.id === id);

export interface RewardEffect {
  activeBoosts: ActiveBoosts;
  quantity: number;
  status: RewardInventoryStatus;
  expiresAt: string | null;
  metadata: Record<string, unknown>;
  unlockedColors: AppearanceColor[];
  unlockedIcons: AppearanceIcon[];
}

const countKeys = {
  xp_burst: "xpBurstCount",
  streak_freeze: "streakFreezeCount",
  recovery_boost: "recoveryBoostCount",
  streak_recovery: "streakRecoveryCount",
} as const;

// The effect of one redemption on the profile's boosts; throws the vault's
// sentence when nothing is left to unlock, so nothing is stored then.
export function applyRewardEffect(
  profile: ProgressionProfile,
  rewardId: string,
  now: Date,
  random: RandomSource = Math.random,
): RewardEffect {
  const boosts: ActiveBoosts = { ...profile.activeBoosts };
  const nowIso = now.toISOString();
  const none = { unlockedColors: [], unlockedIcons: [] };
  if (rewardId === "double_xp_day") {
    const until = new Date(now.getTime() + dayMs).toISOString();
    return {
      activeBoosts: { ...boosts, doubleXpUntil: until },
      quantity: 1,
      status: "active",
      expiresAt: until,
      metadata: { activatedAt: nowIso },
      ...none,
    };
  }
  if (rewardId === "quick_double") {
    const current = timeOf(boosts.quickDoubleXpUntil);
    const start = Number.isFinite(current) && current > now.getTime() ? current : now.getTime();
    const until = new Date(start + 4 * hourMs).toISOString();
    return {
      activeBoosts: { ...boosts, quickDoubleXpUntil: until },
      quantity: 1,
      status: "active",
      expiresAt: until,
      metadata: { activatedAt: nowIso },
      ...none,
    };
  }
  if (rewardId in countKeys) {
    const key = countKeys[rewardId as keyof typeof countKeys];
    const count = Math.max(0, boosts[key] ?? 0) + 1;
    return {
      activeBoosts: { ...boosts, [key]: count },
      quantity: count,
      status: "inventory",
      expiresAt: null,
      metadata: {},
      ...none,
    };
  }
  const unlocks = appearanceUnlocks({
    level: profile.level,
    subRank: profile.subRank,
    bonusColorIds: boosts.bonusColorIds,
    bonusIconIds: boosts.bonusIconIds,
  });
  if (rewardId === "color_drop") {
    const colors = pickVaultColors(unlocks, 1, random);
    if (colors.length === 0) throw new Error(rewardMessages.allColorsUnlocked);
    const bonusColorIds = [...(boosts.bonusColorIds ?? []), ...colors.map((color) => color.id)];
    return {
      activeBoosts: { ...boosts, bonusColorIds },
      quantity: 1,
      status: "unlocked",
      expiresAt: null,
      metadata: { unlockedColors: colors.map((color) => color.id) },
      unlockedColors: colors,
      unlockedIcons: [],
    };
  }
  if (rewardId === "icon_pack") {
    const icons = pickVaultIcons(unlocks, 2, random);
    if (icons.length === 0) throw new Error(rewardMessages.allIconsUnlocked);
    const bonusIconIds = [...(boosts.bonusIconIds ?? []), ...icons.map((icon) => icon.id)];
    return {
      activeBoosts: { ...boosts, bonusIconIds },
      quantity: 1,
      status: "unlocked",
      expiresAt: null,
      metadata: { unlockedIcons: icons.map((icon) => icon.id) },
      unlockedColors: [],
      unlockedIcons: icons,
    };
  }
  throw new Error(rewardMessages.unknown(rewardId));
}

export function rewardCelebrationBody(effect: RewardEffect): string {
  return effect.unlockedColors.length > 0 || effect.unlockedIcons.length > 0
    ? appearanceUnlockText(effect.unlockedColors, effect.unlockedIcons)
    : "Reward activated in your workspace.";
}

const activeUntil = new Intl.DateTimeFormat(undefined, {
  month: "short",
  day: "numeric",
  hour: "numeric",
  minute: "2-digit",
});
const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

export function rewardStatusHint(rewardId: string, boosts: ActiveBoosts, now: Date = new Date()): string | null {
  if (rewardId in countKeys) {
    const count = boosts[countKeys[rewardId as keyof typeof countKeys]] ?? 0;
    if (count > 0) return `${count} banked`;
    const pending = boosts.pendingStreakRecovery;
    if (rewardId === "streak_recovery" && pending && timeOf(pending.expiresAt) >= now.getTime())
      return "Streak recoverable";
    return null;
  }
  if (rewardId === "double_xp_day" || rewardId === "quick_double") {
    const until = rewardId === "double_xp_day" ? boosts.doubleXpUntil : boosts.quickDoubleXpUntil;
    const time = timeOf(until);
    return Number.isFinite(time) && time > now.getTime() ? `Active until ${activeUntil.format(new Date(time))}` : null;
  }
  if (rewardId === "color_drop") {
    const count = boosts.bonusColorIds?.length ?? 0;
    return count > 0 ? plural(count, "bonus color", "bonus colors") : null;
  }
  if (rewardId === "icon_pack") {
    const count = boosts.bonusIconIds?.length ?? 0;
    return count > 0 ? plural(count, "bonus icon", "bonus icons") : null;
  }
  return null;
}
