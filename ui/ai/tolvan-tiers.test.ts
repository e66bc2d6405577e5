import { describe, expect, it } from "vitest";
import { isTolvanValue, tolvanApiModel, tolvanTiers, tolvanTierShortLabel } from "./tolvan-tiers";

describe("Tolvan tiers", () => {
  it.each([
    ["cloud:tavorin-tolvan-lite", "lite", true],
    ["cloud:tavorin-tolvan-standard", "standard", true],
    ["cloud:tavorin-tolvan-advanced", "advanced", true],
    ["cloud:tavorin-tolvan", "standard", false],
    ["cloud:tavorin-tolvan-", "standard", false],
    ["cloud:tavorin-tolvan-pro", "pro", false],
    ["cloud:tavorin-tolvanpro", "pro", false],
    ["cloud:tavorin-tolvan--x", "-x", false],
  ])("%s asks for model %s", (value, model, tier) => {
    expect(tolvanApiModel(value)).toBe(model);
    expect(isTolvanValue(value)).toBe(tier);
  });

  it("lists the three tiers with their prices and short labels", () => {
    expect(tolvanTiers.map((tier) => [tier.id, tier.creditsPerMin, tolvanTierShortLabel(tier)])).toEqual([
      ["lite", 1, "Lite"],
      ["standard", 2, "Standard"],
      ["advanced", 3, "Advanced"],
    ]);
  });
});
