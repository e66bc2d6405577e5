// The figures the sync panel's header shows, worked out from what this device
// knows: the newest successful upload or download and the conflicts kept
// (this device is the one it counts). Signed out or offline, the labels say
// so rather than show stale figures.
import { useQuery } from "@tanstack/react-query";
import { isDesktopShell } from "../bridge";
import { listSyncConflicts, listSyncSessions, type SyncConflictRecord, type SyncSessionRecord } from "./sync-records";
import type { SyncSummary } from "./sync-panel";

export const syncSummaryQueryKey = ["sync-summary"] as const;

function shortTime(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime())
    ? text
    : date.toLocaleString(undefined, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });
}

export interface SyncSummaryInputs {
  signedIn: boolean;
  offline: boolean;
  // The sign-in hook holds an error.
  authError: boolean;
}

export interface StoredSyncHistory {
  sessions: readonly SyncSessionRecord[];
  conflicts: readonly SyncConflictRecord[];
}

export function syncSummaryOf(
  { signedIn, offline, authError }: SyncSummaryInputs,
  history: StoredSyncHistory | undefined,
): SyncSummary {
  const ready = signedIn && !offline;
  const lastSuccess = history?.sessions.find(
    (session) => session.status === "success" && (session.direction === "upload" || session.direction === "download"),
  );
  const conflicts = history?.conflicts.length ?? 0;
  const latestFailed = history?.sessions[0]?.status === "error";
  return {
    syncEnabled: ready,
    lastSyncLabel: !signedIn
      ? "Sign in required"
      : offline
        ? "Offline / unverified"
        : lastSuccess
          ? shortTime(lastSuccess.completedAt ?? lastSuccess.startedAt)
          : "Never",
    deviceCount: signedIn ? 1 : 0,
    conflictsLabel: !ready ? "N/A" : conflicts === 1 ? "1 kept copy" : conflicts > 1 ? `${conflicts} kept copies` : "",
    health: !ready || authError || conflicts > 0 || latestFailed ? "warning" : "ok",
  };
}

export function useSyncSummary(inputs: SyncSummaryInputs): SyncSummary {
  const { data } = useQuery({
    queryKey: syncSummaryQueryKey,
    enabled: isDesktopShell() && inputs.signedIn,
    refetchInterval: 15_000,
    queryFn: async (): Promise<StoredSyncHistory> => {
      const [sessions, conflicts] = await Promise.all([listSyncSessions(), listSyncConflicts()]);
      return { sessions, conflicts };
    },
  });
  return syncSummaryOf(inputs, data);
}
