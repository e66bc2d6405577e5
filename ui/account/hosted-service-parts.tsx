// The pieces every hosted-service section of the account page is built of:
// the header with its facts, a usage bar, a label-value row, the refresh
// button with its notice or last message, and the session list.
import type { ReactNode } from "react";
import { AlertTriangle, CheckCircle2, Loader2, RefreshCw } from "lucide-react";
import { isDesktopShell } from "../bridge";
import { Button, Card, cx } from "../components";
import type { AuthSession } from "../workspace/auth/use-auth-session";

export interface HostedNotices {
  desktop: string;
  signedOut: string;
  offline: string;
}

// The reason a panel cannot refresh, or null when it can.
export function hostedNotice(
  session: Pick<AuthSession, "signedIn" | "offline">,
  notices: HostedNotices,
): string | null {
  if (!isDesktopShell()) return notices.desktop;
  if (!session.signedIn) return notices.signedOut;
  if (session.offline) return notices.offline;
  return null;
}

export function ServiceHeader({
  title,
  line,
  facts,
}: {
  title: string;
  line: string;
  facts: { label: string; value: string }[];
}) {
  return (
    <Card className="flex flex-wrap items-start justify-between gap-4 p-5">
      <div className="min-w-0">
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Tavorin Velomar Service</p>
        <h2 id="account-section-title" className="text-xl font-semibold text-fg">
          {title}
        </h2>
        <p className="text-sm text-fg-muted">{line}</p>
      </div>
      <dl className="flex gap-6">
        {facts.map((fact) => (
          <div key={fact.label}>
            <dt className="text-xs text-fg-muted">{fact.label}</dt>
            <dd className="text-sm font-semibold text-fg">{fact.value}</dd>
          </div>
        ))}
      </dl>
    </Card>
  );
}

// A bar filled from 0 to 1.
export function UsageBar({ label, fill, text }: { label: string; fill: number; text: string }) {
  const percent = Math.round(Math.min(1, Math.max(0, fill)) * 100);
  return (
    <div className="flex flex-col gap-1">
      <div className="flex justify-between gap-3 text-sm">
        <span className="font-medium text-fg">{label}</span>
        <span className="text-fg-muted">{text}</span>
      </div>
      <div
        role="meter"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        aria-valuetext={text}
        className="h-2 overflow-hidden rounded-full bg-surface-muted"
      >
        <div className="h-full rounded-full bg-accent" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

export function UsageRows({ rows }: { rows: [string, string][] }) {
  return (
    <dl className="flex flex-col divide-y divide-line">
      {rows.map(([label, value]) => (
        <div key={label} className="flex justify-between gap-4 py-2 text-sm">
          <dt className="text-fg-muted">{label}</dt>
          <dd className="text-right font-medium text-fg">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

export function UsageCard({
  title,
  line,
  action,
  children,
}: {
  title: string;
  line?: string;
  action?: ReactNode;
  children: ReactNode;
}) {
  return (
    <Card className="flex flex-col gap-4 p-5">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h4 className="text-base font-semibold text-fg">{title}</h4>
          {line && <p className="text-sm text-fg-muted">{line}</p>}
        </div>
        {action}
      </div>
      {children}
    </Card>
  );
}

export function RefreshUsageButton({
  loading,
  notice,
  enabledTitle,
  onRefresh,
}: {
  loading: boolean;
  notice: string | null;
  enabledTitle: string;
  onRefresh: () => void;
}) {
  return (
    <Button
      variant="secondary"
      disabled={loading || notice !== null}
      title={notice ?? enabledTitle}
      onClick={onRefresh}
    >
      {loading ? <Loader2 className="size-4 animate-spin" aria-hidden /> : <RefreshCw className="size-4" aria-hidden />}{" "}
      Refresh usage
    </Button>
  );
}

// The line at the bottom: the notice with a warning mark, else the last message with a check mark.
export function PanelFootnote({ notice, message }: { notice: string | null; message: string }) {
  if (notice) {
    return (
      <p role="status" className="flex items-center gap-2 text-sm text-amber-600">
        <AlertTriangle className="size-4" aria-hidden /> {notice}
      </p>
    );
  }
  if (!message) return null;
  return (
    <p role="status" className="flex items-center gap-2 text-sm text-emerald-600">
      <CheckCircle2 className="size-4" aria-hidden /> {message}
    </p>
  );
}

const sessionTime = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

// A session's time in the user's locale, or the text as given when it is no date.
export function formatSessionTime(text: string): string {
  const at = new Date(text);
  return Number.isNaN(at.getTime()) ? text : sessionTime.format(at);
}

export interface SessionEntry {
  id: string;
  title: string;
  requestedAt: string;
  status: string;
  message: string;
}

export function SessionList({ label, sessions, empty }: { label: string; sessions: SessionEntry[]; empty: string }) {
  if (sessions.length === 0) return <p className="text-sm text-fg-muted">{empty}</p>;
  return (
    <ul aria-label={label} className="flex flex-col divide-y divide-line">
      {sessions.slice(0, 5).map((session) => (
        <li key={session.id} className="flex flex-col gap-0.5 py-2">
          <div className="flex items-center justify-between gap-3">
            <span className="truncate text-sm font-medium text-fg">{session.title}</span>
            <span
              className={cx(
                "rounded-full px-2 py-0.5 text-xs font-semibold",
                session.status === "error"
                  ? "bg-red-500/15 text-red-600"
                  : session.status === "pending"
                    ? "bg-amber-500/15 text-amber-600"
                    : "bg-emerald-500/15 text-emerald-600",
              )}
            >
              {session.status}
            </span>
          </div>
          <span className="text-xs text-fg-muted">{formatSessionTime(session.requestedAt)}</span>
          <span className="text-xs text-fg-muted">{session.message}</span>
        </li>
      ))}
    </ul>
  );
}
