// The sync status of this window: read once the sign-in state has loaded,
// every 15 s, and at once whenever a sync action announces a change. Until the
// user is signed in nothing is read: the status is "idle".
import { useEffect, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../bridge";
import { queryKeys } from "../data";
import { useAccountDashboardStore } from "../stores";
import { useSyncActivity } from "./sync-activity";
import {
  readStoredSyncFacts,
  syncRailStatus,
  syncRailStatusChangedEvent,
  type SyncRailStatus,
} from "./sync-rail-status";

export const syncRailRefetchMs = 15_000;

export function useOnline(): boolean {
  const [online, setOnline] = useState(() => (typeof navigator === "undefined" ? true : navigator.onLine));
  useEffect(() => {
    const update = () => setOnline(navigator.onLine);
    window.addEventListener("online", update);
    window.addEventListener("offline", update);
    return () => {
      window.removeEventListener("online", update);
      window.removeEventListener("offline", update);
    };
  }, []);
  return online;
}

export interface SyncRailInputs {
  signedIn: boolean;
  // The sign-in state is still being read.
  loading?: boolean;
  // The account's own offline flag; the browser's is used as well.
  offline?: boolean;
  // A sync action runs (the panel's actions and the account page's refresh are seen here anyway).
  forceSyncLoading?: boolean;
}

export function useSyncRailStatus({
  signedIn,
  loading = false,
  offline = false,
  forceSyncLoading = false,
}: SyncRailInputs): SyncRailStatus {
  const queryClient = useQueryClient();
  const desktopShell = isDesktopShell();
  const online = useOnline();
  const actionRunning = useSyncActivity((state) => state.running !== null);
  const refreshing = useAccountDashboardStore((state) => state.forceSyncLoading);
  const { data } = useQuery({
    queryKey: queryKeys.syncRailStatus,
    queryFn: () => readStoredSyncFacts(),
    enabled: desktopShell && signedIn && !loading,
    refetchInterval: syncRailRefetchMs,
  });
  useEffect(() => {
    const refresh = () => void queryClient.invalidateQueries({ queryKey: queryKeys.syncRailStatus });
    window.addEventListener(syncRailStatusChangedEvent, refresh);
    return () => window.removeEventListener(syncRailStatusChangedEvent, refresh);
  }, [queryClient]);
  return syncRailStatus({
    desktopShell,
    signedIn: signedIn && !loading,
    offline: offline || !online,
    forceSyncLoading: forceSyncLoading || refreshing || actionRunning,
    registered: data?.registered ?? false,
    sessionStatuses: data?.sessionStatuses ?? [],
    conflictCount: data?.conflictCount ?? 0,
  });
}
