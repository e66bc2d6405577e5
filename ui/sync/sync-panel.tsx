// The Sync section of the account page: the service's usage and the latest
// snapshot, the passphrase (kept only in this panel's memory), the four
// actions and the recent history. One action runs at a time: while any runs,
// every action is disabled, since an upload during a restore would snapshot a
// half-merged workspace.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { ArrowDownToLine, ArrowUpFromLine, History, Loader2, RefreshCw } from "lucide-react";
import { Button, cx } from "../components";
import { useSyncActivity, type SyncAction } from "./sync-activity";
import { downloadWorkspaceSnapshot } from "./sync-download";
import {
  emptySyncUsage,
  latestSnapshotLine,
  loadSyncOverview,
  normalizeSyncUsage,
  notifySyncRailStatus,
  storagePercent,
  summarizeSyncManifest,
  type SyncUsage,
} from "./sync-overview";
import {
  wasUploadedHere,
  type SyncActionResult,
  type SyncConflictRecord,
  type SyncSessionRecord,
} from "./sync-records";
import { readSyncRegistration } from "./sync-settings";
import { registerSyncDevice, uploadWorkspaceSnapshot } from "./sync-upload";

export interface SyncSummary {
  syncEnabled: boolean;
  lastSyncLabel: string;
  deviceCount: number;
  conflictsLabel: string;
  health: "ok" | "warning" | string;
}

export interface SyncPanelProps {
  signedIn: boolean;
  offline: boolean;
  summary: SyncSummary;
  forceSync?: () => Promise<void> | void;
  forceSyncLoading?: boolean;
}

function shortTime(text: string | undefined): string {
  if (!text) return "";
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text;
  return date.toLocaleString(undefined, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function Tile({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="rounded-lg border border-line bg-surface-muted px-3 py-2">
      <div className="text-xs text-fg-muted">{label}</div>
      <div className="text-sm font-semibold text-fg">{value}</div>
    </div>
  );
}

function Section({ title, line, children }: { title: string; line: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="space-y-3 rounded-xl border border-line bg-surface p-4">
      <div>
        <h3 className="text-base font-semibold text-fg">{title}</h3>
        <p className="text-sm text-fg-muted">{line}</p>
      </div>
      {children}
    </section>
  );
}

function SessionRow({ session }: { session: SyncSessionRecord }) {
  const Icon =
    session.direction === "upload" ? ArrowUpFromLine : session.direction === "download" ? ArrowDownToLine : History;
  return (
    <li className="flex items-start gap-3 py-2" data-sync-session={session.status}>
      <Icon className="mt-0.5 size-4 shrink-0 text-fg-muted" aria-hidden />
      <div className="min-w-0 flex-1">
        <div className="text-sm font-medium text-fg">
          {session.direction} - {capitalised(session.status)}
        </div>
        <div className="text-sm text-fg-muted">{session.message || session.errorMessage || "Sync event recorded."}</div>
      </div>
      <div className="shrink-0 text-xs text-fg-subtle">{shortTime(session.completedAt ?? session.startedAt)}</div>
    </li>
  );
}

export function SyncPanel({ signedIn, offline, summary, forceSync, forceSyncLoading = false }: SyncPanelProps) {
  const [passphrase, setPassphrase] = useState("");
  const [usage, setUsage] = useState<SyncUsage>(emptySyncUsage);
  const [latestLine, setLatestLine] = useState(() => summarizeSyncManifest(undefined).message);
  const [sessions, setSessions] = useState<SyncSessionRecord[]>([]);
  const [conflicts, setConflicts] = useState<SyncConflictRecord[]>([]);
  const [registered, setRegistered] = useState(false);
  const [overviewLoading, setOverviewLoading] = useState(false);
  const [result, setResult] = useState<SyncActionResult | null>(null);
  const running = useSyncActivity((state) => state.running);
  const queryClient = useQueryClient();

  const loadOverview = useCallback(async () => {
    setOverviewLoading(true);
    try {
      const registration = await readSyncRegistration();
      const overview = await loadSyncOverview(registration);
      const summary = summarizeSyncManifest(overview.manifest);
      const uploadedHere = summary.checksum ? await wasUploadedHere(summary.checksum) : false;
      setUsage(normalizeSyncUsage(overview.usage));
      setLatestLine(latestSnapshotLine(summary, { deviceId: registration?.deviceId, uploadedHere }));
      setSessions(overview.sessions);
      setConflicts(overview.conflicts);
      setRegistered(registration !== null);
      notifySyncRailStatus();
    } finally {
      setOverviewLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadOverview();
  }, [loadOverview]);

  const ready = signedIn && !offline;
  const transferReady = ready && registered && passphrase.trim() !== "";
  const blocking = !signedIn
    ? "Sign in before using Sync."
    : offline
      ? "Reconnect before changing Sync state."
      : undefined;
  const busy = running !== null;

  const run = async (action: SyncAction) => {
    const activity = useSyncActivity.getState();
    if (!activity.begin(action)) return;
    setResult(null);
    notifySyncRailStatus();
    try {
      if (action === "refresh") {
        await forceSync?.();
      } else {
        const outcome =
          action === "register"
            ? await registerSyncDevice()
            : action === "upload"
              ? await uploadWorkspaceSnapshot(passphrase)
              : await downloadWorkspaceSnapshot(passphrase);
        setResult(outcome);
        if (action === "register" && outcome.status === "success") setRegistered(true);
        // A restore may have written any table: every page reads afresh.
        if (action === "download") await queryClient.invalidateQueries();
      }
      await loadOverview();
    } catch {
      // The history row itself could not be written: no result, no reload.
    } finally {
      activity.end();
      notifySyncRailStatus();
    }
  };

  const transferTitle = (what: "uploading" | "downloading") =>
    !registered
      ? `Register this device before ${what} snapshots.`
      : !passphrase.trim()
        ? "Enter your Sync passphrase first."
        : blocking;
  const percent = Math.min(100, storagePercent(usage.storageUsedBytes, usage.storageLimitBytes));
  const healthColor =
    summary.health === "ok" ? "bg-emerald-500" : summary.health === "warning" ? "bg-amber-500" : "bg-rose-500";

  return (
    <div className="space-y-4" data-testid="sync-panel">
      <header className="space-y-3">
        <div>
          <p className="text-xs font-medium uppercase tracking-wide text-fg-muted">Tavorin Velomar Service</p>
          <h2 id="account-section-title" className="text-xl font-semibold text-fg">
            Sync
          </h2>
          <p className="text-sm text-fg-muted">Encrypted workspace continuity across trusted devices.</p>
        </div>
        <div className="grid grid-cols-3 gap-2">
          <Tile label="Sync enabled" value={summary.syncEnabled ? "Yes" : "No"} />
          <Tile label="Last sync" value={forceSyncLoading ? "Syncing..." : summary.lastSyncLabel} />
          <Tile label="Devices" value={summary.deviceCount} />
        </div>
      </header>

      <section
        aria-label="Keep your workspaces aligned with Sync"
        className="space-y-2 rounded-xl border border-line bg-surface p-4"
      >
        <h3 className="text-base font-semibold text-fg">Keep your workspaces aligned with Sync</h3>
        <p className="text-sm text-fg-muted">
          Move between devices without exports or manual backups. Sync keeps encrypted Tavorin workspace snapshots
          available wherever you work.
        </p>
        <ul className="space-y-1 text-sm text-fg">
          <li>
            <strong>Continue anywhere</strong> - notes, tasks, chats, and project context stay synchronized across
            devices.
          </li>
          <li>
            <strong>Private by design</strong> - workspace snapshots are encrypted before they leave this device.
          </li>
          <li>
            <strong>Stay in control</strong> - sync is manual-first here, with explicit upload and download controls.
          </li>
        </ul>
      </section>

      <Section title="Sync usage" line="Private by design: Tavorin only handles encrypted payloads.">
        <span className="inline-flex items-center gap-2 rounded-full border border-line px-3 py-1 text-xs text-fg">
          <span className={cx("size-2 rounded-full", healthColor)} aria-hidden /> Sync pipeline
        </span>
        <div className="rounded-lg border border-line p-3">
          <div className="flex justify-between text-sm">
            <span className="font-medium text-fg">Encrypted blob storage</span>
            <span className="text-fg-muted" data-testid="sync-storage-label">
              {usage.storageLabel}
            </span>
          </div>
          <div className="mt-2 h-2 overflow-hidden rounded-full bg-surface-muted">
            <div className="h-full rounded-full bg-accent" style={{ width: `${percent}%` }} />
          </div>
        </div>
        <div className="grid grid-cols-4 gap-2">
          <Tile label="Service" value={usage.serviceEnabled || summary.syncEnabled ? "On" : "Off"} />
          <Tile label="Commits (24h)" value={usage.commits24h} />
          <Tile label="Commits today" value={`${usage.commitsToday} / ${usage.commitsTodayLimit}`} />
          <Tile label="Conflicts" value={summary.conflictsLabel || conflicts.length} />
        </div>
        <p className="text-sm text-fg-muted" data-testid="sync-latest">
          {latestLine}
        </p>
      </Section>

      <Section
        title="Sync controls"
        line="Register this device, then manually upload or restore encrypted workspace snapshots."
      >
        <Button
          variant="secondary"
          disabled={!ready || overviewLoading || busy}
          title={blocking}
          onClick={() => void run("refresh")}
        >
          <RefreshCw
            className={cx("size-4", (running === "refresh" || forceSyncLoading) && "animate-spin")}
            aria-hidden
          />{" "}
          Refresh usage
        </Button>
        <div className="space-y-2">
          <label htmlFor="sync-passphrase" className="block text-sm font-medium text-fg">
            Sync passphrase
          </label>
          <div className="flex gap-2">
            <input
              id="sync-passphrase"
              type="password"
              autoComplete="off"
              placeholder="Enter your local Sync passphrase"
              className="h-9 flex-1 rounded-md border border-line bg-surface px-3 text-sm text-fg disabled:opacity-50"
              value={passphrase}
              disabled={!ready || busy}
              onChange={(event) => setPassphrase(event.target.value)}
            />
            <Button variant="secondary" disabled={!ready || busy} title={blocking} onClick={() => void run("register")}>
              {running === "register" && <Loader2 className="size-4 animate-spin" aria-hidden />} Register device
            </Button>
          </div>
          <p className="text-xs text-fg-muted">
            This passphrase unlocks encrypted snapshots locally. Tavorin does not save it.
          </p>
        </div>
      </Section>

      <Section title="Snapshot actions" line="Upload current local data or restore the latest encrypted snapshot.">
        <div className="flex gap-2">
          <Button
            disabled={!transferReady || busy}
            title={transferTitle("uploading")}
            onClick={() => void run("upload")}
          >
            {running === "upload" ? (
              <Loader2 className="size-4 animate-spin" aria-hidden />
            ) : (
              <ArrowUpFromLine className="size-4" aria-hidden />
            )}
            Upload snapshot
          </Button>
          <Button
            variant="secondary"
            disabled={!transferReady || busy}
            title={transferTitle("downloading")}
            onClick={() => void run("download")}
          >
            {running === "download" ? (
              <Loader2 className="size-4 animate-spin" aria-hidden />
            ) : (
              <ArrowDownToLine className="size-4" aria-hidden />
            )}
            Download latest
          </Button>
        </div>
        <div className="space-y-2" aria-live="polite">
          {blocking && (
            <p className="rounded-md bg-amber-500/10 px-3 py-2 text-sm text-amber-700 dark:text-amber-300">
              {blocking}
            </p>
          )}
          {ready && !passphrase.trim() && (
            <p className="rounded-md bg-surface-muted px-3 py-2 text-sm text-fg-muted">
              Enter a Sync passphrase before uploading or downloading encrypted snapshots. The passphrase is not saved.
            </p>
          )}
          {ready && !registered && (
            <p className="rounded-md bg-surface-muted px-3 py-2 text-sm text-fg-muted">
              Register this device first. Sync upload/download requires a device + workspace binding before snapshot
              actions can run.
            </p>
          )}
          {result && (
            <p
              data-testid="sync-result"
              data-status={result.status}
              className={cx(
                "rounded-md px-3 py-2 text-sm",
                result.status === "success"
                  ? "bg-emerald-500/10 text-emerald-700 dark:text-emerald-300"
                  : "bg-amber-500/10 text-amber-700 dark:text-amber-300",
              )}
            >
              {result.message}
            </p>
          )}
        </div>
      </Section>

      <Section title="Sync sessions" line="Recent encrypted upload, download, register, and refresh events.">
        <p className="text-xs text-fg-muted">
          {usage.sessionsSucceeded} succeeded, {usage.sessionsFailed} failed
        </p>
        {sessions.length === 0 ? (
          <p className="text-sm text-fg-muted">
            No sync events recorded yet. Register this device or upload an encrypted snapshot to start.
          </p>
        ) : (
          <ul className="divide-y divide-line" aria-label="Sync history">
            {sessions.map((session) => (
              <SessionRow key={session.id} session={session} />
            ))}
          </ul>
        )}
      </Section>
    </div>
  );
}
