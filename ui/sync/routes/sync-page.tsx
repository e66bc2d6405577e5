// The Sync page: the sync panel for the signed-in user of this window.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { Card } from "../../components";
import { useAppStore } from "../../stores";
import { useAuthSession } from "../../workspace/auth/use-auth-session";
import { SyncPanel } from "../sync-panel";
import { useSyncSummary } from "../use-sync-summary";

export function SyncPage() {
  const session = useAuthSession();
  const summary = useSyncSummary(session.signedIn);
  const queryClient = useQueryClient();
  useEffect(() => {
    const store = useAppStore.getState();
    store.setActiveProjectId(null);
  }, []);
  if (session.loading) return <Card><p className="text-sm text-fg-muted">Loading account...</p></Card>;
  return (
    <div className="mx-auto w-full max-w-4xl p-6">
      <SyncPanel
        signedIn={session.signedIn}
        offline={session.offline}
        summary={summary}
        forceSync={async () => {
          await session.refresh();
          await queryClient.invalidateQueries({ queryKey: ["sync-summary"] });
        }}
      />
    </div>
  );
}
