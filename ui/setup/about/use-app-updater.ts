// The updater as pages use it: the cached check result (re-checked whenever a
// user of the hook mounts, and daily while the window is visible), a check on
// demand, and the install with its progress.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { errorMessageOf } from "../../components";
import {
  appUpdateQueryKey,
  checkForAppUpdate,
  installAppUpdate,
  updateRefetchIntervalMs,
  type AppUpdateCheckResult,
  type InstallProgress,
} from "./app-update";

export function useAppUpdater() {
  const queryClient = useQueryClient();
  const query = useQuery({
    queryKey: appUpdateQueryKey,
    queryFn: checkForAppUpdate,
    enabled: isDesktopShell(),
    staleTime: 0,
    refetchOnMount: "always",
    refetchInterval: updateRefetchIntervalMs,
    refetchIntervalInBackground: false,
    retry: false,
  });
  const [installing, setInstalling] = useState(false);
  const [installError, setInstallError] = useState<string | null>(null);

  const checkNow = async (): Promise<AppUpdateCheckResult | null> => {
    const refreshed = await query.refetch();
    return refreshed.data ?? null;
  };

  const installUpdate = async (onProgress: (progress: InstallProgress) => void) => {
    setInstalling(true);
    setInstallError(null);
    try {
      await installAppUpdate(onProgress);
      await queryClient.invalidateQueries({ queryKey: appUpdateQueryKey });
    } catch (failure) {
      setInstallError(errorMessageOf(failure, "Could not install the update."));
    } finally {
      setInstalling(false);
    }
  };

  const result = query.data ?? null;
  return {
    result,
    updateAvailable: result?.status === "update_available",
    latestVersion: result?.latestVersion ?? null,
    checking: query.isFetching,
    checkNow,
    installUpdate,
    installing,
    installError,
  };
}
