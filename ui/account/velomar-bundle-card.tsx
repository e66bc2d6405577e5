// The "Tavorin Velomar" section: the hosted service bundle, a card per
// service that opens its section, and the usage snapshot with its refresh.
import { useRef } from "react";
import { Loader2, RefreshCw } from "lucide-react";
import { isDesktopShell } from "../bridge";
import { Button, Card, showToast, errorMessageOf } from "../components";
import { openAccountWebPage as openWebsite } from "../workspace/auth/account-web-page";
import { usageBarFill } from "./services/account-display";
import type { UsageMetric } from "./services/velomar-usage-metrics";
import { PanelFootnote } from "./hosted-service-parts";

export type VelomarServiceSection = "sync" | "zevra" | "tolvan" | "marlux";

const services: { id: VelomarServiceSection; name: string; tagline: string; description: string; button: string }[] = [
  {
    id: "sync",
    name: "Sync",
    tagline: "Encrypted workspace continuity",
    description: "Keep projects, settings, and account-backed data available across devices.",
    button: "View Sync",
  },
  {
    id: "zevra",
    name: "Zevra",
    tagline: "Research and updates",
    description: "Search the live web in chat and send scheduled Zivezed summaries by email.",
    button: "View Zevra",
  },
  {
    id: "tolvan",
    name: "Tolvan",
    tagline: "Meeting capture",
    description: "Turn meetings and field audio into searchable notes with cloud processing.",
    button: "View Tolvan",
  },
  {
    id: "marlux",
    name: "Marlux Engine",
    tagline: "Model routing bundle",
    description: "Access Tavorin-hosted model routing without bringing your own provider keys.",
    button: "View Marlux Engine",
  },
];

export function openAccountWebPage() {
  openWebsite().catch((error: unknown) => showToast("Could not open the browser", errorMessageOf(error), "error"));
}

function availability(signedIn: boolean, offline: boolean): string {
  if (!isDesktopShell()) return "Velomar usage requires the Tavorin desktop app.";
  if (!signedIn) return "Sign in to view Velomar usage.";
  if (offline) return "Velomar usage refresh is unavailable while offline.";
  return "All services available";
}

export function VelomarBundleCard({
  usage,
  signedIn,
  offline,
  hasSync,
  onOpenSection,
}: {
  usage: { metrics: UsageMetric[]; blocked: string | null; loading: boolean; message: string; refresh: () => void };
  signedIn: boolean;
  offline: boolean;
  hasSync: boolean;
  onOpenSection: (section: VelomarServiceSection) => void;
}) {
  const snapshot = useRef<HTMLDivElement>(null);
  return (
    <div className="flex flex-col gap-4">
      <Card className="flex flex-col gap-4 p-5">
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div className="min-w-0">
            <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Tavorin Velomar</p>
            <h3 className="text-lg font-semibold text-fg">Cloud services for the desktop workspace</h3>
            <p className="text-sm text-fg-muted">
              Sync, web search and summary e-mails, meeting transcription and hosted model routing under one account.
            </p>
          </div>
          <div className="flex gap-2">
            <Button
              variant="secondary"
              onClick={() => snapshot.current?.scrollIntoView({ behavior: "smooth", block: "start" })}
            >
              Usage details
            </Button>
            <Button onClick={openAccountWebPage}>Manage Services</Button>
          </div>
        </div>
        <dl className="flex flex-wrap gap-8">
          <div>
            <dt className="text-xs text-fg-muted">Velomar services</dt>
            <dd className="text-sm font-semibold text-fg">4</dd>
          </div>
          <div>
            <dt className="text-xs text-fg-muted">Availability</dt>
            <dd className="text-sm font-semibold text-fg">{availability(signedIn, offline)}</dd>
          </div>
        </dl>
      </Card>
      <section aria-label="Services" className="flex flex-col gap-2">
        <h4 className="text-sm font-semibold text-fg">Services</h4>
        <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-4">
          {services
            .filter((service) => hasSync || service.id !== "sync")
            .map((service) => (
              <Card key={service.id} className="flex flex-col gap-2 p-4">
                <div className="flex items-center justify-between gap-2">
                  <p className="text-sm font-semibold text-fg">{service.name}</p>
                  <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-xs font-semibold text-emerald-600">
                    Available
                  </span>
                </div>
                <p className="text-xs font-medium text-accent">{service.tagline}</p>
                <p className="flex-1 text-xs text-fg-muted">{service.description}</p>
                <Button variant="secondary" onClick={() => onOpenSection(service.id)}>
                  {service.button}
                </Button>
              </Card>
            ))}
        </div>
      </section>
      <div ref={snapshot}>
        <Card className="flex flex-col gap-3 p-5" aria-label="Usage snapshot">
          <div className="flex items-center justify-between gap-3">
            <h4 className="text-base font-semibold text-fg">Usage snapshot</h4>
            <Button variant="secondary" disabled={usage.blocked !== null || usage.loading} onClick={usage.refresh}>
              {usage.loading ? (
                <Loader2 className="size-4 animate-spin" aria-hidden />
              ) : (
                <RefreshCw className="size-4" aria-hidden />
              )}{" "}
              Refresh usage
            </Button>
          </div>
          {usage.blocked && (
            <p className="text-sm text-fg-muted">
              {offline && signedIn ? "Velomar usage refresh is unavailable while offline." : usage.blocked}
            </p>
          )}
          <ul className="flex flex-col gap-3">
            {usage.metrics
              .filter((metric) => hasSync || metric.id !== "sync_storage")
              .map((metric) => {
                const text = metric.unavailable
                  ? signedIn
                    ? "Unavailable"
                    : "Sign in to view usage"
                  : metric.displayValue;
                const percent = Math.round(usageBarFill(metric.used, metric.limit, metric.unavailable) * 100);
                return (
                  <li key={metric.id} className="flex flex-col gap-1">
                    <div className="flex justify-between gap-3 text-sm">
                      <span className="font-medium text-fg">{metric.label}</span>
                      <span className="text-fg-muted">{text}</span>
                    </div>
                    <div
                      role="meter"
                      aria-label={metric.label}
                      aria-valuemin={0}
                      aria-valuemax={100}
                      aria-valuenow={percent}
                      aria-valuetext={text}
                      className="h-2 overflow-hidden rounded-full bg-surface-muted"
                    >
                      <div className="h-full rounded-full bg-accent" style={{ width: `${percent}%` }} />
                    </div>
                  </li>
                );
              })}
          </ul>
          {!usage.blocked && <PanelFootnote notice={null} message={usage.message} />}
        </Card>
      </div>
    </div>
  );
}
