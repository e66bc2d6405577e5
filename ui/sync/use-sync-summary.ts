// The figures the sync panel's header shows, worked out from what this device
// knows: whether the service has sync on, the newest successful action, and
// whether the newest action or a kept conflict needs a look.
import { useQuery } from "@tanstack/react-query";
import { isDesktopShell } from "../bridge";
import { getVelomarUsage } from "../bridge/sync";
import { normalizeSyncUsage } from "./sync-overview";
import { listSyncConflicts, listSyncSessions } from "./sync-records";
import { isSyncDeviceRegistered } from "./sync-settings";
import type { SyncSummary } from "./sync-panel";

function shortTime(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleString(undefined, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });
}

export function useSyncSummary(signedIn: boolean): SyncSummary {
  const { data } = useQuery({
    queryKey: ["sync-summary"],
    enabled: isDesktopShell() && signedIn,
    refetchInterval: 15_000,
    queryFn: async () => {
      const [usage, sessions, conflicts, registered] = await Promise.all([
        getVelomarUsage().catch(() => undefined), listSyncSessions(), listSyncConflicts(), isSyncDeviceRegistered(),
      ]);
      return { usage: normalizeSyncUsage(usage), sessions, conflicts, registered };
    },
  });
  const lastSuccess = data?.sessions.find((session) => session.status === "success" && session.direction !== "register");
  const conflicts = data?.conflicts.length ?? 0;
  return {
    syncEnabled: data?.usage.serviceEnabled ?? false,
    lastSyncLabel: lastSuccess ? shortTime(lastSuccess.completedAt ?? lastSuccess.startedAt) : "Never",
    deviceCount: data?.registered ? 1 : 0,
    conflictsLabel: conflicts === 1 ? "1 kept copy" : conflicts > 1 ? `${conflicts} kept copies` : "",
    health: conflicts > 0 || data?.sessions[0]?.status === "error" ? "warning" : "ok",
  };
}
