// The About page: the product, the machine it runs on, and the updater's
// check result with the install of a newer release.
import { useEffect, useState, type ReactNode } from "react";
import { Download, ExternalLink, Loader2, RefreshCw } from "lucide-react";
import { openExternalUrl } from "../../bridge";
import { readPlatformHardwareSummary } from "../api/platform-commands";
import { Button, Card, cx, appVersion, productLogoPath, productName } from "../../components";
import {
  notifyAppUpdate,
  progressBarPercent,
  publishedText,
  type AppUpdateCheckResult,
  type InstallProgress,
} from "./app-update";
import { ReleaseNotes } from "./release-notes";
import { useAppUpdater } from "./use-app-updater";

interface HardwareSummary {
  cpu: string;
  gpu: string;
  os: string;
  ram: string;
}

const detecting: HardwareSummary = {
  cpu: "Detecting...",
  gpu: "Detecting...",
  os: "Detecting...",
  ram: "Detecting...",
};
const unknown: HardwareSummary = { cpu: "Unknown CPU", gpu: "Unknown GPU", os: "Unknown OS", ram: "Unknown RAM" };

function useHardwareSummary(): HardwareSummary {
  const [summary, setSummary] = useState(detecting);
  useEffect(() => {
    let current = true;
    readPlatformHardwareSummary().then(
      (answer) => current && setSummary({ ...unknown, ...answer }),
      () => current && setSummary(unknown),
    );
    return () => {
      current = false;
    };
  }, []);
  return summary;
}

function Row({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="flex items-baseline justify-between gap-4 border-b border-line py-2 text-sm last:border-b-0">
      <span className="text-fg-muted">{label}</span>
      <span className="min-w-0 text-right font-medium text-fg">{value}</span>
    </div>
  );
}

const panelTitles: Record<AppUpdateCheckResult["status"], { title: string; tone: string }> = {
  update_available: { title: "Update available", tone: "text-orange-600 dark:text-orange-400" },
  up_to_date: { title: "You are up to date", tone: "text-emerald-600 dark:text-emerald-400" },
  not_configured: { title: "Update service not configured", tone: "text-fg" },
  error: { title: "Update check failed", tone: "text-red-600" },
};

function ResultPanel({ result, updater }: { result: AppUpdateCheckResult; updater: ReturnType<typeof useAppUpdater> }) {
  const [progress, setProgress] = useState<InstallProgress | null>(null);
  const { title, tone } = panelTitles[result.status] ?? panelTitles.error;
  const percent = progressBarPercent(progress);
  const install = () => {
    setProgress(null);
    void updater.installUpdate(setProgress);
  };
  return (
    <div className="space-y-3 rounded-lg border border-line bg-surface-muted/40 p-4" data-testid="update-result">
      <div className={cx("text-sm font-semibold", tone)}>{title}</div>
      <p className="text-sm text-fg">{result.message}</p>
      {result.releaseNotes && <ReleaseNotes text={result.releaseNotes} />}
      <div className="space-y-0.5 text-xs text-fg-muted">
        <div>Current: {result.currentVersion}</div>
        {result.latestVersion && <div>Latest: {result.latestVersion}</div>}
        {result.publishedAt && <div>Published: {publishedText(result.publishedAt)}</div>}
      </div>
      {updater.installing && (
        <div className="space-y-2">
          <p className="flex items-center gap-2 text-sm text-fg-muted">
            <Loader2 className="size-4 animate-spin" aria-hidden />
            Downloading and installing update...
          </p>
          {percent !== null && (
            <div
              className="h-2 overflow-hidden rounded-full bg-surface-muted"
              role="progressbar"
              aria-valuenow={percent}
              aria-valuemin={0}
              aria-valuemax={100}
            >
              <div className="h-full bg-accent" style={{ width: `${percent}%` }} />
            </div>
          )}
        </div>
      )}
      {updater.installError && (
        <p className="text-sm text-red-600" role="alert">
          {updater.installError}
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        {result.status === "update_available" && (
          <Button disabled={updater.installing} onClick={install}>
            <Download className="size-4" aria-hidden />
            {updater.installing ? "Installing..." : "Install update"}
          </Button>
        )}
        {result.releaseNotesUrl && (
          <Button
            variant="secondary"
            onClick={() => void openExternalUrl(result.releaseNotesUrl!).catch(() => undefined)}
          >
            <ExternalLink className="size-4" aria-hidden />
            Release notes
          </Button>
        )}
      </div>
    </div>
  );
}

export function AboutWorkspace() {
  const hardware = useHardwareSummary();
  const updater = useAppUpdater();
  const check = async () => notifyAppUpdate(await updater.checkNow(), "manual");
  return (
    <div className="mx-auto max-w-3xl space-y-5 px-2 py-4">
      <Card className="flex items-center gap-4">
        <img src={productLogoPath} alt="" width={56} height={56} className="size-14 shrink-0 rounded-xl" />
        <div className="space-y-1">
          <div className="text-xs font-medium uppercase tracking-wide text-fg-subtle">About</div>
          <h1 className="text-2xl font-semibold text-fg">{productName}</h1>
          <p className="text-sm text-fg-muted">
            Your local-first workspace for finding direction and taking action on projects that matter.
          </p>
        </div>
      </Card>
      <Card className="space-y-2">
        <div className="text-xs font-medium uppercase tracking-wide text-fg-subtle">Runtime</div>
        <h2 className="text-base font-semibold text-fg">Platform basics</h2>
        <div>
          <Row label="CPU" value={hardware.cpu} />
          <Row label="GPU" value={hardware.gpu} />
          <Row label="Platform" value={hardware.os} />
          <Row label="RAM" value={hardware.ram} />
        </div>
      </Card>
      <Card className="space-y-3">
        <div className="flex items-start justify-between gap-4">
          <div className="space-y-1">
            <div className="text-xs font-medium uppercase tracking-wide text-fg-subtle">Updates</div>
            <h2 className="text-base font-semibold text-fg">Check for updates</h2>
          </div>
          <Button variant="secondary" disabled={updater.checking} onClick={() => void check()}>
            {updater.checking ? (
              <Loader2 className="size-4 animate-spin" aria-hidden />
            ) : (
              <RefreshCw className="size-4" aria-hidden />
            )}
            {updater.checking ? "Checking..." : "Check for updates"}
          </Button>
        </div>
        <p className="text-sm text-fg-muted">
          Tavorin checks for updates when you open the app, every 24 hours, or when you press Check for updates. Install
          from here when a new version is available.
        </p>
        <div>
          <Row label="Current Version" value={appVersion} />
          <Row label="Latest Version" value={updater.latestVersion ?? appVersion} />
        </div>
        {updater.result ? (
          <ResultPanel result={updater.result} updater={updater} />
        ) : (
          updater.checking && (
            <p className="flex items-center gap-2 text-sm text-fg-muted">
              <Loader2 className="size-4 animate-spin" aria-hidden />
              Checking for updates...
            </p>
          )
        )}
      </Card>
    </div>
  );
}
