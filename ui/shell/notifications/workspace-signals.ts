// The two workspace-wide signals of the notifications: a sync failure and an
// available update. Sync runs only for a signed-in user and this build has no
// sign-in, so sync never reports an error; an update is announced once the
// updater's check has found one.
import { useMemo } from "react";
import { useAvailableUpdate } from "../../setup";
import type { GlobalNotificationSignals } from "./notification-types";

export interface WorkspaceSignalFacts {
  syncError: boolean;
  updateAvailable: boolean;
  updateVersion: string | null;
}

export function useWorkspaceSignalFacts(): WorkspaceSignalFacts {
  const update = useAvailableUpdate();
  return { syncError: false, updateAvailable: update.available, updateVersion: update.version };
}

// Rebuilt only when a signal changes, so the check times stay put between
// unrelated renders and a dismissed workspace card stays dismissed.
export function useGlobalNotificationSignals(): GlobalNotificationSignals {
  const { syncError, updateAvailable, updateVersion } = useWorkspaceSignalFacts();
  return useMemo(() => {
    const checkedAt = new Date().toISOString();
    return { syncError, syncCheckedAt: checkedAt, updateAvailable, updateVersion, updateCheckedAt: checkedAt };
  }, [syncError, updateAvailable, updateVersion]);
}
