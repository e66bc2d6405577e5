// The overview's "Usage remaining" card: each hosted allowance used against
// its limit, by service.
import { Cloud, Mail, Mic, Route, Search } from "lucide-react";
import { Button, Card, cx } from "../components";
import { usageBarFill } from "./services/account-display";
import { usageRowText, type UsageMetric, type UsageMetricId } from "./services/velomar-usage-metrics";

const columns: { title: string; icon: typeof Mail; rows: [string, UsageMetricId][] }[] = [
  { title: "Sync", icon: Cloud, rows: [["Storage used", "sync_storage"]] },
  {
    title: "Zevra",
    icon: Search,
    rows: [
      ["Web search credits", "zevra_search_credits"],
      ["Email sends", "zevra_email_sends"],
    ],
  },
  { title: "Tolvan", icon: Mic, rows: [["Transcription credits", "tolvan_credits"]] },
  { title: "Marlux", icon: Route, rows: [["Marlux requests", "marlux_requests"]] },
];

export function UsageRemainingCard({
  metrics,
  blocked,
  signedIn,
  hasSync,
  onDetails,
}: {
  metrics: UsageMetric[];
  blocked: string | null;
  signedIn: boolean;
  hasSync: boolean;
  onDetails: () => void;
}) {
  const shown = hasSync ? columns : columns.filter((column) => column.title !== "Sync");
  return (
    <Card className="flex flex-col gap-4 p-5" aria-label="Usage remaining">
      <div className="flex items-start justify-between gap-3">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Tavorin Velomar</p>
          <h3 className="text-base font-semibold text-fg">Usage remaining</h3>
          {blocked && <p className="text-sm text-fg-muted">{blocked}</p>}
        </div>
        <Button variant="secondary" onClick={onDetails}>
          Details
        </Button>
      </div>
      <div className={cx("grid gap-4 sm:grid-cols-2", shown.length === 4 ? "xl:grid-cols-4" : "xl:grid-cols-3")}>
        {shown.map((column) => (
          <div key={column.title} className="flex flex-col gap-3">
            <p className="flex items-center gap-2 text-sm font-semibold text-fg">
              <column.icon className="size-4 text-accent" aria-hidden /> {column.title}
            </p>
            {column.rows.map(([label, id]) => {
              const metric = metrics.find((entry) => entry.id === id);
              if (!metric) return null;
              const text = metric.unavailable ? (signedIn ? "Unavailable" : "Sign in to view") : usageRowText(metric);
              const percent = Math.round(usageBarFill(metric.used, metric.limit, metric.unavailable) * 100);
              return (
                <div key={id} className="flex flex-col gap-1">
                  <div className="flex justify-between gap-2 text-xs">
                    <span className="text-fg-muted">{label}</span>
                    <span className="whitespace-nowrap font-medium text-fg">{text}</span>
                  </div>
                  <div
                    role="meter"
                    aria-label={label}
                    aria-valuemin={0}
                    aria-valuemax={100}
                    aria-valuenow={percent}
                    aria-valuetext={text}
                    className="h-1.5 overflow-hidden rounded-full bg-surface-muted"
                  >
                    <div className="h-full rounded-full bg-accent" style={{ width: `${percent}%` }} />
                  </div>
                </div>
              );
            })}
          </div>
        ))}
      </div>
    </Card>
  );
}
