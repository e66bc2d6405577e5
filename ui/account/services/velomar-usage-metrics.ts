// The "Usage remaining" figures of the account page: one metric per hosted
// allowance, all read from the one general usage answer by the services' own
// readers. Without an answer to read (outside the desktop shell, signed out,
// offline) every metric is unavailable.
import { normalizeSyncUsage } from "../../workspace/sync-usage";
import { formatBytes } from "./account-display";
import { readMarluxUsage } from "./marlux-usage";
import { readTolvanUsage, type TolvanTierRate } from "./tolvan-usage";
import { leftOf } from "./usage-values";
import { readZevraUsage, strictUsageSnapshot } from "./zevra-usage";

export type UsageMetricId =
  "sync_storage" | "zevra_email_sends" | "marlux_requests" | "zevra_search_credits" | "tolvan_credits";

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
  sync_storage: "Sync storage",
  zevra_email_sends: "Zevra email sends",
  marlux_requests: "Marlux requests",
  zevra_search_credits: "Zevra search credits",
  tolvan_credits: "Tolvan credits",
};

const metricOrder: readonly UsageMetricId[] = [
  "sync_storage",
  "zevra_email_sends",
  "marlux_requests",
  "zevra_search_credits",
  "tolvan_credits",
];

const numberFormat = new Intl.NumberFormat();
export const formatCount = (value: number) => numberFormat.format(Number.isFinite(value) ? value : 0);

function metric(id: UsageMetricId, used: number, limit: number | null, remaining: number | null): UsageMetric {
  const left = remaining ?? (limit !== null ? leftOf(limit, used) : null);
  const displayValue =
    limit !== null && left !== null
      ? `${formatCount(left)} of ${formatCount(limit)} remaining`
      : `${formatCount(used)} used`;
  return { id, label: labels[id], used, limit, remaining: left, displayValue, unavailable: false };
}

interface Allowance {
  used: number;
  limit: number | null;
  remaining: number | null;
}

// The Marlux Engine and Tolvan readers were made for those services' own
// answers, where `marluxRequests` counts the requests made and Tolvan's
// figures are named credits. On the documented general answer they would
// read what is left of the requests as used and find nothing of Tolvan's, so
// there the two allowances are read as that answer defines them.
function snapshotAllowance(snapshot: NonNullable<ReturnType<typeof strictUsageSnapshot>>, key: string): Allowance {
  const limit = snapshot.limits[key] as number;
  const remaining = snapshot.usage[key] as number;
  return { used: leftOf(limit, remaining), limit, remaining };
}

export function usageMetricsFrom(answer: unknown, tiers: readonly TolvanTierRate[]): UsageMetric[] {
  const sync = normalizeSyncUsage(answer);
  const zevra = readZevraUsage(answer);
  const snapshot = strictUsageSnapshot(answer);
  let marlux: Allowance;
  let tolvan: Allowance;
  if (snapshot) {
    marlux = snapshotAllowance(snapshot, "marluxRequests");
    tolvan = snapshotAllowance(snapshot, "tolvanMinutes");
  } else {
    const requests = readMarluxUsage(answer);
    const credits = readTolvanUsage(answer, tiers);
    marlux = { used: requests.requestsUsed, limit: requests.requestsLimit, remaining: requests.requestsRemaining };
    tolvan = { used: credits.creditsUsed, limit: credits.creditsLimit, remaining: credits.creditsRemaining };
  }
  return [
    {
      id: "sync_storage",
      label: labels.sync_storage,
      used: sync.storageUsedBytes,
      limit: sync.storageLimitBytes,
      remaining: leftOf(sync.storageLimitBytes, sync.storageUsedBytes),
      displayValue: sync.storageLabel,
      unavailable: false,
    },
    metric("zevra_email_sends", zevra.emailSendsUsed, zevra.emailSendsLimit, zevra.emailSendsRemaining),
    metric("marlux_requests", marlux.used, marlux.limit, marlux.remaining),
    metric("zevra_search_credits", zevra.searchCreditsUsed, zevra.searchCreditsLimit, zevra.searchCreditsRemaining),
    metric("tolvan_credits", tolvan.used, tolvan.limit, tolvan.remaining),
  ];
}

export const unavailableUsageMetrics = (): UsageMetric[] =>
  metricOrder.map((id) => ({
    id,
    label: labels[id],
    used: 0,
    limit: null,
    remaining: null,
    displayValue: "Unavailable",
    unavailable: true,
  }));

// Why the metrics cannot be loaded, or null when they can.
export function usageBlockedReason(flags: { desktop: boolean; signedIn: boolean; offline: boolean }): string | null {
  if (!flags.signedIn) return "Sign in to view usage.";
  if (flags.offline) return "Usage refresh is unavailable while offline.";
  if (!flags.desktop) return "Velomar usage requires the Tavorin desktop app.";
  return null;
}

// A row of the overview's usage card: used against the limit, sizes for the
// sync storage.
export function usageRowText(metric: UsageMetric): string {
  if (metric.id === "sync_storage") return `${formatBytes(metric.used)} / ${formatBytes(metric.limit ?? 0)}`;
  return metric.limit !== null
    ? `${formatCount(metric.used)} / ${formatCount(metric.limit)}`
    : `${formatCount(metric.used)} used`;
}
