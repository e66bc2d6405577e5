// The sync panel as the account page's Sync section: the page hands in the
// sign-in flags, the section works out the summary and the force-sync action.
import { useQueryClient } from "@tanstack/react-query";
import { useAuthSession } from "../workspace/auth/use-auth-session";
import { SyncPanel } from "./sync-panel";
import { useSyncSummary } from "./use-sync-summary";

export interface SyncSectionProps {
  signedIn: boolean;
  offline: boolean;
}

export function SyncSection({ signedIn, offline }: SyncSectionProps) {
  const session = useAuthSession();
  const summary = useSyncSummary(signedIn);
  const queryClient = useQueryClient();
  return (
    <SyncPanel
      signedIn={signedIn}
      offline={offline}
      summary={summary}
      forceSync={async () => {
        await session.refresh();
        await queryClient.invalidateQueries({ queryKey: ["sync-summary"] });
      }}
    />
  );
}
