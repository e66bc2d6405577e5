import { describe, expect, it } from "vitest";
import {
  appearanceUnlocks,
  projectColors,
  projectIcons,
  readProjectAppearance,
  unlockLevelOfColor,
  unlockLevelOfIcon,
} from "./project-appearance";
import { projectIconGlyphs } from "./project-icon-glyphs";

describe("appearance unlocks", () => {
  it("level 1 offers ten icons up to globe, five colours up to indigo and no effect", () => {
    const unlocks = appearanceUnlocks(null);
    expect(unlocks.unlockedIconIds).toHaveLength(10);
    expect(unlocks.unlockedIconIds.at(-1)).toBe("globe");
    expect(unlocks.unlockedColorIds).toEqual(["rose", "emerald", "sky", "orange", "indigo"]);
    expect(unlocks.unlockedEffectIds).toEqual(["none"]);
  });

  it("level 2 sub-rank 3 is rank 6: twenty icons and six colours", () => {
    const unlocks = appearanceUnlocks({ level: 2, subRank: 3 });
    expect([unlocks.unlockedIconCount, unlocks.unlockedColorCount]).toEqual([20, 6]);
  });

  it("level 10 offers 64 icons up to gem, every base colour and every effect", () => {
    const unlocks = appearanceUnlocks({
      level: 10,
      subRank: 3,
      bonusColorIds: ["gold"],
      bonusIconIds: ["zap", "nonsense"],
    });
    expect(unlocks.unlockedIconIds).toContain("gem");
    expect(unlocks.unlockedIconIds).not.toContain("home");
    expect(unlocks.unlockedIconCount).toBe(65);
    expect(unlocks.unlockedColorCount).toBe(15);
    expect(unlocks.unlockedEffectIds).toEqual(["none", "pulse-border", "gradient-border", "shimmer"]);
  });

  it("names the level that unlocks a choice", () => {
    expect(unlockLevelOfIcon("globe").label).toBe("Level 1: Explorer");
    expect(unlockLevelOfIcon("gem").label).toBe("Level 10: Visionary");
    expect(unlockLevelOfIcon("anchor")).toEqual({ level: null, label: "Reward Vault" });
    expect(unlockLevelOfColor("violet").label).toBe("Level 2: Builder");
  });
});

describe("readProjectAppearance", () => {
  it.each([
    [
      { icon: "unknown" },
      { icon: "briefcase", color: "indigo", effect: "none", favorite: false, sidebarOrder: Number.MAX_SAFE_INTEGER },
    ],
    [
      { icon: "rocket", color: "teal", iconEffect: "shimmer", favorite: true, sidebarOrder: "4" },
      { icon: "rocket", color: "teal", effect: "shimmer", favorite: true, sidebarOrder: 4 },
    ],
  ])("reads %j", (metadata, expected) => {
    expect(readProjectAppearance(metadata)).toEqual(expected);
  });

  it("has a glyph for every icon and a colour for every id", () => {
    expect(projectIcons.filter((icon) => !projectIconGlyphs[icon.id])).toEqual([]);
    expect(projectIcons).toHaveLength(135);
    expect(projectColors.every((color) => /^#[0-9a-f]{6}$/.test(color.hex))).toBe(true);
  });
});
