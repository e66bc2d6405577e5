// The account page's Tolvan section: the transcription tiers with their
// prices, the period's credits by tier, and the latest transcription sessions.
// The tier table is the one the meeting notes offer, handed in by the page.
import { useCallback } from "react";
import { cx } from "../components";
import type { AuthSession } from "../workspace/auth/use-auth-session";
import { loadTolvanOverview, type TolvanOverview } from "./services/hosted-overviews";
import {
  defaultTolvanStatus,
  defaultTolvanUsage,
  tolvanCreditsBar,
  tolvanSessionTitle,
  type TolvanTierRate,
} from "./services/tolvan-usage";
import { formatCount } from "./services/velomar-usage-metrics";
import {
  PanelFootnote,
  RefreshUsageButton,
  ServiceHeader,
  SessionList,
  UsageBar,
  UsageCard,
  UsageRows,
  hostedNotice,
} from "./hosted-service-parts";
import { useHostedOverview } from "./use-hosted-overview";

const notices = {
  desktop: "Tolvan usage requires the Tavorin desktop app.",
  signedOut: "Sign in to view Tolvan usage and transcription sessions.",
  offline: "Tolvan usage refresh is unavailable while offline.",
};

const tierMark: Record<string, string> = { lite: "bg-emerald-500", standard: "bg-accent", advanced: "bg-violet-500" };

export function TolvanPanel({ session, tiers }: { session: AuthSession; tiers: readonly TolvanTierRate[] }) {
  const load = useCallback(() => loadTolvanOverview(tiers), [tiers]);
  const initial: TolvanOverview = {
    status: defaultTolvanStatus,
    usage: defaultTolvanUsage(tiers),
    sessions: [],
    modelCount: tiers.length,
  };
  const { overview, loading, message, refresh } = useHostedOverview(load, initial, "Tolvan usage refreshed.");
  const notice = hostedNotice(session, notices);
  const { usage } = overview;
  const bar = tolvanCreditsBar(usage);
  return (
    <div className="flex flex-col gap-4" aria-label="Tolvan">
      <ServiceHeader
        title="Tolvan"
        line="Cloud transcription for meetings, notes, and recordings."
        facts={[
          { label: "Models", value: `${overview.modelCount || tiers.length} tiers` },
          { label: "Last activity", value: usage.lastActivityLabel },
        ]}
      />
      <UsageCard
        title="Tolvan usage"
        line="Credits renew each billing period. Higher tiers use more credits per minute for deeper meeting intelligence."
        action={
          <RefreshUsageButton
            loading={loading}
            notice={notice}
            enabledTitle="Refresh Tolvan usage"
            onRefresh={refresh}
          />
        }
      >
        <ul aria-label="Tolvan tiers" className="grid gap-3 sm:grid-cols-3">
          {tiers.map((tier) => (
            <li key={tier.id} className="rounded-lg border border-line p-3">
              <p className="text-sm font-semibold text-fg">{tier.shortLabel}</p>
              <p className="text-xs font-medium text-accent">{tier.creditsPerMin} credit/min</p>
              <p className="mt-1 text-xs text-fg-muted">{tier.description}</p>
            </li>
          ))}
        </ul>
        <UsageBar label="Credits this period" fill={bar.percent / 100} text={bar.text} />
        <ul aria-label="Credits by tier" className="flex flex-wrap gap-4 text-xs text-fg-muted">
          {usage.tierUsage.map((tier) => (
            <li key={tier.tier} className="flex items-center gap-1.5">
              <span aria-hidden className={cx("size-2.5 rounded-full", tierMark[tier.tier] ?? "bg-fg-muted")} />
              {tier.label} ({formatCount(tier.creditsUsed)} credits)
            </li>
          ))}
        </ul>
        <UsageRows
          rows={[
            ["Tolvan usage window", usage.usageWindowLabel],
            ["Plan renews on", usage.renewsAtLabel],
            [
              "Sessions",
              `${formatCount(usage.sessionsSucceeded)} succeeded, ${formatCount(usage.sessionsFailed)} failed`,
            ],
            ["Last activity", usage.lastActivityLabel],
          ]}
        />
      </UsageCard>
      <UsageCard
        title="Tolvan sessions"
        line="Recent transcription usage for your account (metadata only — transcripts stay on your devices)."
      >
        <SessionList
          label="Tolvan sessions"
          empty="No Tolvan sessions recorded yet. When you transcribe audio from Meeting Notes or Velomar APIs, completed sessions will appear here."
          sessions={overview.sessions.map((s) => ({
            id: s.id,
            status: s.status,
            requestedAt: s.requestedAt,
            message: s.message,
            title: tolvanSessionTitle(s),
          }))}
        />
      </UsageCard>
      <PanelFootnote notice={notice} message={message} />
    </div>
  );
}
