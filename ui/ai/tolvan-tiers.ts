// The hosted Tolvan transcription tiers, one table for every surface that shows
// them: the meeting-notes model picker offers them, the account page lists their
// prices and usage. A value names a tier; the hosted service is asked for the
// tier's API model.
export type TolvanTierId = "lite" | "standard" | "advanced";

export interface TolvanTier {
  id: TolvanTierId;
  label: string;
  value: string;
  apiModel: TolvanTierId;
  creditsPerMin: number;
  description: string;
}

export const tolvanTiers: readonly TolvanTier[] = [
  {
    id: "lite",
    label: "Tavorin Tolvan Lite",
    value: "cloud:tavorin-tolvan-lite",
    apiModel: "lite",
    creditsPerMin: 1,
    description: "Cost-efficient transcription optimized for speed and simple recordings.",
  },
  {
    id: "standard",
    label: "Tavorin Tolvan Standard",
    value: "cloud:tavorin-tolvan-standard",
    apiModel: "standard",
    creditsPerMin: 2,
    description: "Balanced transcription with enhanced accuracy for daily work and meetings.",
  },
  {
    id: "advanced",
    label: "Tavorin Tolvan Advanced",
    value: "cloud:tavorin-tolvan-advanced",
    apiModel: "advanced",
    creditsPerMin: 3,
    description: "Intelligent transcription with speaker identification and conversation tracking.",
  },
];

const tolvanPrefix = "cloud:tavorin-tolvan";

export function tolvanTierOf(value: string): TolvanTier | undefined {
  return tolvanTiers.find((tier) => tier.value === value);
}

export function isTolvanValue(value: string): boolean {
  return tolvanTierOf(value) !== undefined;
}

// A tier's own API model; any other value loses the prefix and one "-" after it,
// and what is left (the standard tier when nothing) is the model.
export function tolvanApiModel(value: string): string {
  const tier = tolvanTierOf(value);
  if (tier) return tier.apiModel;
  let rest = value.startsWith(tolvanPrefix) ? value.slice(tolvanPrefix.length) : value;
  if (rest.startsWith("-")) rest = rest.slice(1);
  return rest === "" ? "standard" : rest;
}

// "Lite", "Standard", "Advanced": the label without the product name.
export function tolvanTierShortLabel(tier: TolvanTier): string {
  return tier.label.replace(/^Tavorin Tolvan /, "");
}
