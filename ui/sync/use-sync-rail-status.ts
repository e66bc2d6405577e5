// The sync status of this window, re-read whenever a sync action announces a
// change. Until the user is signed in nothing is read: the status is "idle".
import { useEffect, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../bridge";
import { queryKeys } from "../data";
import { readStoredSyncFacts, syncRailStatus, syncRailStatusChangedEvent, type SyncRailStatus } from "./sync-rail-status";

function useOnline(): boolean {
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

export function useSyncRailStatus({ signedIn, forceSyncLoading = false }: { signedIn: boolean; forceSyncLoading?: boolean }): SyncRailStatus {
  const queryClient = useQueryClient();
  const desktopShell = isDesktopShell();
  const online = useOnline();
  const { data } = useQuery({
    queryKey: queryKeys.syncRailStatus,
    queryFn: () => readStoredSyncFacts(),
    enabled: desktopShell && signedIn,
  });
  useEffect(() => {
    const refresh = () => void queryClient.invalidateQueries({ queryKey: queryKeys.syncRailStatus });
    window.addEventListener(syncRailStatusChangedEvent, refresh);
    return () => window.removeEventListener(syncRailStatusChangedEvent, refresh);
  }, [queryClient]);
  return syncRailStatus({
    desktopShell,
    signedIn,
    offline: !online,
    forceSyncLoading,
    registered: data?.registered ?? false,
    sessionStatuses: data?.sessionStatuses ?? [],
    conflictCount: data?.conflictCount ?? 0,
  });
}
