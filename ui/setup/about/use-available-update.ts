// Whether the updater's last check found a newer release, for the shell's
// notifications and the account menu's "Update" mark. It reads the cached check
// result and follows it, never checking on its own: the updater checks at start
// and daily.
import { useQuery } from "@tanstack/react-query";
import { appUpdateQueryKey, checkForAppUpdate } from "./app-update";

export interface AvailableUpdate {
  available: boolean;
  version: string | null;
}

export function useAvailableUpdate(): AvailableUpdate {
  const { data } = useQuery({ queryKey: appUpdateQueryKey, queryFn: checkForAppUpdate, enabled: false });
  const available = data?.status === "update_available";
  return { available, version: available ? (data.latestVersion ?? null) : null };
}
