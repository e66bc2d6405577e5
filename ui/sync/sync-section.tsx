// The sync panel as the account page's Sync section: the page hands in the
// sign-in flags, the section works out the summary, and "Refresh usage" runs
// the account page's force-sync action, which only reloads what is shown
// (the session and the summary) with its busy flag set for the rail.
import { useQueryClient } from "@tanstack/react-query";
import { useAccountDashboardStore } from "../stores";
import { useAuthSession } from "../workspace/auth/use-auth-session";
import { SyncPanel } from "./sync-panel";
import { syncSummaryQueryKey, useSyncSummary } from "./use-sync-summary";

export interface SyncSectionProps {
  signedIn: boolean;
  offline: boolean;
}

export function SyncSection({ signedIn, offline }: SyncSectionProps) {
  const session = useAuthSession();
  const summary = useSyncSummary({ signedIn, offline, authError: session.error !== null && session.error !== "" });
  const queryClient = useQueryClient();
  const forceSync = useAccountDashboardStore((state) => state.forceSync);
  const forceSyncLoading = useAccountDashboardStore((state) => state.forceSyncLoading);
  return (
    <SyncPanel
      signedIn={signedIn}
      offline={offline}
      summary={summary}
      forceSyncLoading={forceSyncLoading}
      forceSync={() =>
        forceSync(async () => {
          await session.refresh();
          await queryClient.invalidateQueries({ queryKey: syncSummaryQueryKey });
        })
      }
    />
  );
}
