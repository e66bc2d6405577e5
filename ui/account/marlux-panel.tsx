// The account page's Marlux Engine section: routing status, request credits
// and telemetry, and the latest metadata-only routing sessions.
import { loadMarluxOverview, type MarluxOverview } from "./services/hosted-overviews";
import {
  defaultMarluxStatus,
  defaultMarluxUsage,
  marluxLatencyAndErrorRate,
  marluxRequestsBar,
  marluxSpendToday,
} from "./services/marlux-usage";
import { formatCount } from "./services/velomar-usage-metrics";
import type { AuthSession } from "../workspace/auth/use-auth-session";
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

const initial: MarluxOverview = { status: defaultMarluxStatus, usage: defaultMarluxUsage, sessions: [], modelCount: 0 };

const notices = {
  desktop: "Marlux Engine status requires the Tavorin desktop app.",
  signedOut: "Sign in to use Marlux Engine routing and account usage.",
  offline: "Marlux Engine usage refresh is unavailable while offline.",
};

export function MarluxPanel({ session }: { session: AuthSession }) {
  const { overview, loading, message, refresh } = useHostedOverview(
    loadMarluxOverview,
    initial,
    "Marlux Engine usage refreshed.",
  );
  const notice = hostedNotice(session, notices);
  const { usage } = overview;
  const bar = marluxRequestsBar(usage);
  return (
    <div className="flex flex-col gap-4" aria-label="Marlux Engine">
      <ServiceHeader
        title="Marlux Engine"
        line="Managed AI routing through Tavorin-hosted model access."
        facts={[
          { label: "Routing", value: overview.status.fallbackEnabled ? "Fallback on" : "Auto" },
          { label: "Last activity", value: usage.lastActivityLabel },
        ]}
      />
      <UsageCard
        title="Marlux Engine usage"
        line="Request credits and routing telemetry for this account."
        action={
          <RefreshUsageButton
            loading={loading}
            notice={notice}
            enabledTitle="Refresh Marlux Engine usage"
            onRefresh={refresh}
          />
        }
      >
        <UsageBar label="Requests remaining" fill={bar.percent / 100} text={bar.text} />
        <UsageRows
          rows={[
            ["Marlux Engine usage window", usage.usageWindowLabel],
            ["Requests today / month", `${formatCount(usage.requestsToday)} / ${formatCount(usage.requestsMonth)}`],
            ["Tokens in / out (24h)", `${formatCount(usage.inputTokens24h)} / ${formatCount(usage.outputTokens24h)}`],
            ["Estimated spend today", marluxSpendToday(usage)],
            ["Latency / error rate (24h)", marluxLatencyAndErrorRate(usage)],
            ["Last activity", usage.lastActivityLabel],
          ]}
        />
      </UsageCard>
      <UsageCard
        title="Marlux Engine sessions"
        line="Recent metadata-only routing events. Prompt and response content are not shown here."
      >
        <SessionList
          label="Marlux Engine sessions"
          empty="No Marlux Engine sessions recorded yet. When Tavorin routes requests through Marlux Engine, metadata-only sessions will appear here."
          sessions={overview.sessions.map((s) => ({
            id: s.id,
            status: s.status,
            requestedAt: s.requestedAt,
            message: s.message,
            title: `${s.provider ?? "Marlux Engine"}${s.model ? ` - ${s.model}` : ""}`,
          }))}
        />
      </UsageCard>
      <PanelFootnote notice={notice} message={message} />
    </div>
  );
}
