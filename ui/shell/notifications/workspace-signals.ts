// The two workspace-wide signals of the notifications: a sync issue (the sync
// status reads "error": offline while registered, a kept conflict, or a failed
// newest action) and an available update, announced once the updater's check
// has found one.
import { useMemo } from "react";
import { useAvailableUpdate } from "../../setup";
import { useSyncRailStatus } from "../../sync";
import { useAuthSession } from "../../workspace/auth/use-auth-session";
import type { GlobalNotificationSignals } from "./notification-types";

export interface WorkspaceSignalFacts {
  syncError: boolean;
  updateAvailable: boolean;
  updateVersion: string | null;
}

export function useWorkspaceSignalFacts(): WorkspaceSignalFacts {
  const update = useAvailableUpdate();
  const session = useAuthSession();
  const sync = useSyncRailStatus({ signedIn: session.signedIn, loading: session.loading, offline: session.offline });
  return { syncError: sync === "error", updateAvailable: update.available, updateVersion: update.version };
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
