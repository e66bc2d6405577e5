// The "Usage remaining" figures of the account page: one metric per hosted
// allowance, all read from the one general usage answer by the services' own
// readers. Without an answer to read (outside the desktop shell, signed out,
// offline) every metric is unavailable.
import { readMarluxUsage } from "./marlux-usage";
import { readTolvanUsage, type TolvanTierRate } from "./tolvan-usage";
import { leftOf } from "./usage-values";
import { readZevraUsage } from "./zevra-usage";

export type UsageMetricId = "zevra_email_sends" | "marlux_requests" | "zevra_search_credits" | "tolvan_credits";

export interface UsageMetric {
  id: UsageMetricId;
  label: string;
  used: number;
  limit: number | null;
  remaining: number | null;
  displayValue: string;
  unavailable: boolean;
}

const labels: Record<UsageMetricId, string> = {
  zevra_email_sends: "Zevra email sends",
  marlux_requests: "Marlux requests",
  zevra_search_credits: "Zevra search credits",
  tolvan_credits: "Tolvan credits",
};

const metricOrder: readonly UsageMetricId[] = ["zevra_email_sends", "marlux_requests", "zevra_search_credits", "tolvan_credits"];

const numberFormat = new Intl.NumberFormat();
export const formatCount = (value: number) => numberFormat.format(Number.isFinite(value) ? value : 0);

function metric(id: UsageMetricId, used: number, limit: number | null, remaining: number | null): UsageMetric {
  const left = remaining ?? (limit !== null ? leftOf(limit, used) : null);
  const displayValue = limit !== null && left !== null
    ? `${formatCount(left)} of ${formatCount(limit)} remaining`
    : `${formatCount(used)} used`;
  return { id, label: labels[id], used, limit, remaining: left, displayValue, unavailable: false };
}

export function usageMetricsFrom(answer: unknown, tiers: readonly TolvanTierRate[]): UsageMetric[] {
  const zevra = readZevraUsage(answer);
  const marlux = readMarluxUsage(answer);
  const tolvan = readTolvanUsage(answer, tiers);
  return [
    metric("zevra_email_sends", zevra.emailSendsUsed, zevra.emailSendsLimit, zevra.emailSendsRemaining),
    metric("marlux_requests", marlux.requestsUsed, marlux.requestsLimit, marlux.requestsRemaining),
    metric("zevra_search_credits", zevra.searchCreditsUsed, zevra.searchCreditsLimit, zevra.searchCreditsRemaining),
    metric("tolvan_credits", tolvan.creditsUsed, tolvan.creditsLimit, tolvan.creditsRemaining),
  ];
}

export const unavailableUsageMetrics = (): UsageMetric[] =>
  metricOrder.map((id) => ({ id, label: labels[id], used: 0, limit: null, remaining: null, displayValue: "Unavailable", unavailable: true }));

// Why the metrics cannot be loaded, or null when they can.
export function usageBlockedReason(flags: { desktop: boolean; signedIn: boolean; offline: boolean }): string | null {
  if (!flags.signedIn) return "Sign in to view usage.";
  if (flags.offline) return "Usage refresh is unavailable while offline.";
  if (!flags.desktop) return "Velomar usage requires the Tavorin desktop app.";
  return null;
}

// A row of the overview's usage card: used against the limit.
export const usageRowText = (metric: UsageMetric) =>
  metric.limit !== null ? `${formatCount(metric.used)} / ${formatCount(metric.limit)}` : `${formatCount(metric.used)} used`;
