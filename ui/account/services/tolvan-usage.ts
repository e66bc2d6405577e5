// Tolvan's status, credits, per-tier figures, sessions and model count as the
// account page shows them. The tier table itself is shared with the meeting
// notes and handed in, so both read the same three tiers.
import {
  first,
  leftOf,
  randomId,
  readBoolean,
  readList,
  readNumber,
  readObject,
  readText,
  serviceStatusWord,
  sessionStatusWord,
  type JsonObject,
  type ServiceStatusWord,
  type SessionStatusWord,
} from "./usage-values";

// What the readers need of a tier of the shared table, in table order.
export interface TolvanTierRate {
  id: string; // "lite", "standard", "advanced"
  apiModel: string; // what the upload sends as its model
  shortLabel: string; // "Lite"
  creditsPerMin: number;
  description: string;
}

export interface TolvanStatus {
  status: ServiceStatusWord;
  serviceEnabled: boolean;
  message: string;
}

export interface TolvanTierUsage {
  tier: string;
  label: string;
  creditsPerMin: number;
  creditsUsed: number;
  description: string;
}

export interface TolvanUsage {
  creditsRemaining: number | null;
  creditsLimit: number | null;
  creditsUsed: number;
  usageWindowLabel: string;
  renewsAtLabel: string;
  sessionsSucceeded: number;
  sessionsFailed: number;
  lastActivityLabel: string;
  tierUsage: TolvanTierUsage[];
}

export interface TolvanSession {
  id: string;
  status: SessionStatusWord;
  tier: string | null;
  model: string | null;
  durationSeconds?: number;
  requestedAt: string;
  message: string;
}

export const defaultTolvanStatus: TolvanStatus = {
  status: "not_configured",
  serviceEnabled: false,
  message: "Tolvan status has not been loaded yet.",
};

const tierFigures = (
  tiers: readonly TolvanTierRate[],
  used: (tier: TolvanTierRate) => number,
  rate: (tier: TolvanTierRate) => number = (tier) => tier.creditsPerMin,
): TolvanTierUsage[] =>
  tiers.map((tier) => ({
    tier: tier.id,
    label: tier.shortLabel,
    creditsPerMin: rate(tier),
    creditsUsed: used(tier),
    description: tier.description,
  }));

export function defaultTolvanUsage(tiers: readonly TolvanTierRate[]): TolvanUsage {
  return {
    creditsRemaining: null,
    creditsLimit: null,
    creditsUsed: 0,
    usageWindowLabel: "Not applicable",
    renewsAtLabel: "Not applicable",
    sessionsSucceeded: 0,
    sessionsFailed: 0,
    lastActivityLabel: "None yet this period",
    tierUsage: tierFigures(tiers, () => 0),
  };
}

const strictNumbers = [
  "creditsUsedThisBillingPeriod",
  "creditsRemaining",
  "creditsLimitPerMonth",
  "successfulJobs",
  "failedJobs",
];
const strictTexts = [
  "lastUsedAt",
  "creditPeriodStart",
  "creditPeriodEnd",
  "creditPeriodSource",
  "nextExpectedChargeAt",
];

function strictUsage(answer: unknown): JsonObject | undefined {
  const a = readObject(answer);
  if (!a) return undefined;
  if (!strictNumbers.every((key) => typeof a[key] === "number")) return undefined;
  if (!strictTexts.every((key) => key in a && (a[key] === null || typeof a[key] === "string"))) return undefined;
  if (a.creditsByTier !== undefined) {
    const byTier = readObject(a.creditsByTier);
    if (!byTier || !Object.values(byTier).every((value) => typeof value === "number")) return undefined;
  }
  return a;
}

export function readTolvanStatus(answer: unknown): TolvanStatus {
  if (strictUsage(answer))
    return { status: "active", serviceEnabled: true, message: "Tolvan is available for this account." };
  const a = readObject(answer);
  if (!a) return defaultTolvanStatus;
  const u: JsonObject = readObject(a.usage) ?? a;
  const word = serviceStatusWord(first(readText(a.status), readText(a.state), readText(u.status)));
  const enabled =
    first(readBoolean(a.serviceEnabled), readBoolean(a.enabled), readBoolean(u.serviceEnabled)) ?? word === "active";
  return {
    status: enabled && word === "not_configured" ? "active" : word,
    serviceEnabled: enabled,
    message:
      first(readText(a.message), readText(u.message)) ??
      (enabled ? "Tolvan is available for this account." : "Tolvan is not active for this account."),
  };
}

// The per-tier figures of an object in the loose form: a list of tiers, or
// one field of used credits per tier.
function looseTierUsage(e: JsonObject, tiers: readonly TolvanTierRate[]): TolvanTierUsage[] {
  const list = first(readList(e.tiers), readList(readObject(e.byTier)?.tiers), readList(e.tierUsage));
  if (list && list.length > 0) {
    const entries = list.map(readObject).filter((entry): entry is JsonObject => entry !== undefined);
    const entryOf = (tier: TolvanTierRate) =>
      entries.find((entry) => {
        const key = first(readText(entry.id), readText(entry.tier), readText(entry.name)?.toLowerCase());
        return key === tier.id || key === tier.apiModel;
      });
    return tierFigures(
      tiers,
      (tier) => {
        const entry = entryOf(tier);
        return (
          (entry && first(readNumber(entry.creditsUsed), readNumber(entry.usedCredits), readNumber(entry.credits))) ?? 0
        );
      },
      (tier) => {
        const entry = entryOf(tier);
        return (entry && first(readNumber(entry.creditsPerMin), readNumber(entry.costPerMin))) ?? tier.creditsPerMin;
      },
    );
  }
  const byName = readObject(e.tierCredits) ?? {};
  return tierFigures(tiers, (tier) => first(readNumber(e[`${tier.id}Credits`]), readNumber(byName[tier.id])) ?? 0);
}

export function readTolvanUsage(answer: unknown, tiers: readonly TolvanTierRate[]): TolvanUsage {
  const strict = strictUsage(answer);
  if (strict) {
    // Used credits by tier are keyed by tier id or by api model.
    const byTier = readObject(strict.creditsByTier) ?? {};
    return {
      creditsRemaining: strict.creditsRemaining as number,
      creditsLimit: strict.creditsLimitPerMonth as number,
      creditsUsed: strict.creditsUsedThisBillingPeriod as number,
      usageWindowLabel: (strict.creditPeriodStart as string | null) ?? "Not applicable",
      renewsAtLabel: (strict.creditPeriodEnd as string | null) ?? "Not applicable",
      sessionsSucceeded: strict.successfulJobs as number,
      sessionsFailed: strict.failedJobs as number,
      lastActivityLabel: (strict.lastUsedAt as string | null) ?? "None yet this period",
      tierUsage: tierFigures(tiers, (tier) => (byTier[tier.id] ?? byTier[tier.apiModel] ?? 0) as number),
    };
  }
  const a = readObject(answer);
  if (!a) return defaultTolvanUsage(tiers);
  const r: JsonObject = readObject(a.usage) ?? a;
  const limits: JsonObject = first(readObject(r.limits), readObject(a.limits)) ?? {};
  const n = (...values: unknown[]) => first(...values.map(readNumber));
  const t = (...values: unknown[]) => first(...values.map(readText));
  const creditsLimit = n(r.creditsLimit, r.creditLimit, limits.credits, limits.tolvanCredits) ?? null;
  const creditsUsed = n(r.creditsUsed, r.usedCredits, a.creditsUsed) ?? 0;
  const sessions = readObject(r.sessions) ?? {};
  return {
    creditsLimit,
    creditsUsed,
    creditsRemaining:
      n(r.creditsRemaining, a.creditsRemaining) ?? (creditsLimit === null ? null : leftOf(creditsLimit, creditsUsed)),
    tierUsage: looseTierUsage(r, tiers),
    usageWindowLabel: t(r.usageWindowLabel, r.windowLabel, a.usageWindowLabel) ?? "Not applicable",
    renewsAtLabel: t(r.planRenewsOn, r.renewsAt, a.planRenewsOn) ?? "Not applicable",
    sessionsSucceeded: n(r.sessionsSucceeded, sessions.succeeded) ?? 0,
    sessionsFailed: n(r.sessionsFailed, sessions.failed) ?? 0,
    lastActivityLabel: t(r.lastActivityLabel, r.lastActivity, a.lastActivityLabel) ?? "None yet this period",
  };
}

export function tierFromText(value: string | null | undefined): string | null {
  if (value === null || value === undefined) return null;
  const text = value.trim().toLowerCase();
  if (text.includes("lite")) return "lite";
  if (text.includes("advanced")) return "advanced";
  if (text.includes("standard")) return "standard";
  return null;
}

export function readTolvanSessions(answer: unknown, now: () => Date = () => new Date()): TolvanSession[] {
  const a = readObject(answer);
  if (!a) return [];
  const list = first(readList(a.sessions), readList(readObject(a.usage)?.sessions), readList(a.events)) ?? [];
  return list.flatMap((entry): TolvanSession[] => {
    const s = readObject(entry);
    if (!s) return [];
    const status = sessionStatusWord(readText(s.status));
    const model = first(readText(s.model), readText(s.tier), readText(s.transcriptionTier)) ?? null;
    const durationSeconds = first(readNumber(s.durationSeconds), readNumber(s.duration));
    return [
      {
        id: first(readText(s.id), readText(s.requestId), readText(s.sessionId)) ?? randomId("tolvan-session"),
        status,
        tier: tierFromText(model),
        model,
        ...(durationSeconds === undefined ? {} : { durationSeconds }),
        requestedAt:
          first(readText(s.requestedAt), readText(s.createdAt), readText(s.completedAt)) ?? now().toISOString(),
        message:
          readText(s.message) ??
          (status === "error" ? "Tolvan transcription failed." : "Tolvan transcription completed (metadata only)."),
      },
    ];
  });
}

export function countTolvanModels(answer: unknown, tierCount = 3): number {
  if (Array.isArray(answer)) return answer.length;
  const models = readList(readObject(answer)?.models);
  return models && models.length > 0 ? models.length : tierCount;
}

// The "Credits this period" bar: its fill in whole percent and its text.
export function tolvanCreditsBar(usage: TolvanUsage): { percent: number; text: string } {
  const limit = usage.creditsLimit ?? Math.max(usage.creditsUsed, 1);
  const used =
    usage.creditsLimit === null && usage.creditsRemaining !== null
      ? Math.max(0, limit - usage.creditsRemaining)
      : usage.creditsUsed;
  const percent = Math.min(100, Math.round((used / Math.max(limit, 1)) * 100));
  let text: string;
  if (usage.creditsLimit !== null) {
    text = `${usage.creditsRemaining ?? leftOf(usage.creditsLimit, usage.creditsUsed)} of ${usage.creditsLimit} remaining`;
  } else if (usage.creditsRemaining !== null) {
    text = `${usage.creditsRemaining} credits remaining`;
  } else {
    text = `${usage.creditsUsed} credits used`;
  }
  return { percent, text };
}

// A session's title: "Tolvan Lite", else the model, else "Tolvan", with its whole minutes.
export function tolvanSessionTitle(session: TolvanSession): string {
  const name = session.tier
    ? `Tolvan ${session.tier.charAt(0).toUpperCase()}${session.tier.slice(1)}`
    : (session.model ?? "Tolvan");
  return session.durationSeconds ? `${name} · ${Math.round(session.durationSeconds / 60)} min` : name;
}
