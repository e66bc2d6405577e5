// The account page's Zevra section: search credits and e-mail sends against
// their limits, and the latest web searches and summary e-mails.
import { useState } from "react";
import { cx } from "../components";
import type { AuthSession } from "../workspace/auth/use-auth-session";
import { loadZevraOverview, type ZevraOverview } from "./services/hosted-overviews";
import { formatCount } from "./services/velomar-usage-metrics";
import {
  defaultZevraStatus,
  defaultZevraUsage,
  filterZevraSessions,
  zevraCreditBar,
  zevraSearchCreditsFact,
  type ZevraSessionFilter,
} from "./services/zevra-usage";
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

const initial: ZevraOverview = { status: defaultZevraStatus, usage: defaultZevraUsage, sessions: [] };

const notices = {
  desktop: "Zevra usage requires the Tavorin desktop app.",
  signedOut: "Sign in to view Zevra usage and sessions.",
  offline: "Zevra usage refresh is unavailable while offline.",
};

const filters: { id: ZevraSessionFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "web_search", label: "Web search" },
  { id: "emails", label: "Emails" },
];

export function ZevraPanel({ session }: { session: AuthSession }) {
  const { overview, loading, message, refresh } = useHostedOverview(
    loadZevraOverview,
    initial,
    "Zevra usage refreshed.",
  );
  const [filter, setFilter] = useState<ZevraSessionFilter>("all");
  const notice = hostedNotice(session, notices);
  const { usage } = overview;
  const search = zevraCreditBar(usage.searchCreditsLimit, usage.searchCreditsRemaining, usage.searchCreditsUsed);
  const email = zevraCreditBar(usage.emailSendsLimit, usage.emailSendsRemaining, usage.emailSendsUsed);
  const windowLine =
    usage.renewsAtLabel === "Not applicable"
      ? usage.usageWindowLabel
      : `${usage.usageWindowLabel} · Renews ${usage.renewsAtLabel}`;
  return (
    <div className="flex flex-col gap-4" aria-label="Zevra">
      <ServiceHeader
        title="Zevra"
        line="Web search and project summary emails powered by Velomar."
        facts={[
          { label: "Search credits", value: zevraSearchCreditsFact(usage) },
          { label: "Last activity", value: usage.lastActivityLabel },
        ]}
      />
      {notice && <PanelFootnote notice={notice} message="" />}
      <UsageCard
        title="Zevra usage"
        line={windowLine}
        action={
          <RefreshUsageButton
            loading={loading}
            notice={notice}
            enabledTitle="Refresh Zevra usage"
            onRefresh={refresh}
          />
        }
      >
        <UsageBar label="Search credits" fill={search.fill} text={search.text} />
        <UsageBar label="Email sends" fill={email.fill} text={email.text} />
        <UsageRows
          rows={[
            ["Successful sessions", formatCount(usage.sessionsSucceeded)],
            ["Failed sessions", formatCount(usage.sessionsFailed)],
          ]}
        />
      </UsageCard>
      <UsageCard
        title="Sessions"
        action={
          <div role="group" aria-label="Session filter" className="flex gap-1">
            {filters.map((entry) => (
              <button
                key={entry.id}
                type="button"
                aria-pressed={filter === entry.id}
                onClick={() => setFilter(entry.id)}
                className={cx(
                  "h-7 rounded-md px-2 text-xs",
                  filter === entry.id ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
                )}
              >
                {entry.label}
              </button>
            ))}
          </div>
        }
      >
        <SessionList
          label="Zevra sessions"
          empty="No Zevra sessions recorded yet. Web searches and summary emails will appear here."
          sessions={filterZevraSessions(overview.sessions, filter).map((s) => ({
            id: s.id,
            status: s.status,
            requestedAt: s.requestedAt,
            message: s.message,
            title: s.kind === "email" ? (s.subject ?? "Zevra email") : (s.query ?? "Web search"),
          }))}
        />
      </UsageCard>
      {!notice && <PanelFootnote notice={null} message={message} />}
    </div>
  );
}
