// The left navigation pane of the main frame: expanded, collapsed to the rail,
// or, while the window is narrow, the rail with the expanded pane in a popover
// over the left edge.
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { useAvailableUpdate } from "../../setup";
import { useAppStore } from "../../stores";
import { useAuthSession } from "../../workspace/auth/use-auth-session";
import type { AccountState } from "./account-menu";
import { CollapsedRail } from "./collapsed-rail";
import { NewProjectDialog } from "./new-project-dialog";
import { SidebarPane } from "./sidebar-pane";
import { SidebarProvider, useSidebarModel } from "./sidebar-model";

export interface SidebarProps {
  forceCollapsed: boolean;
  // Whether this window has a notifications panel for the account menu to open.
  notificationsPanel: boolean;
}

// The footer and the rail follow the sign-in: the e-mail while signed in,
// "Local Workspace" otherwise.
function useAccountState(notificationsPanel: boolean): AccountState {
  const session = useAuthSession();
  const updateAvailable = useAvailableUpdate().available;
  return {
    signedIn: session.signedIn,
    email: session.email ?? "",
    loaded: !session.loading,
    updateAvailable,
    notificationsPanel,
  };
}

function NarrowPopover({ account, onClose }: { account: AccountState; onClose: () => void }) {
  const { pathname, searchStr } = useSidebarModel();
  const [start] = useState(() => `${pathname}${searchStr}`);
  useEffect(() => {
    if (`${pathname}${searchStr}` !== start) onClose();
  }, [pathname, searchStr, start, onClose]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return createPortal(
    <div className="fixed inset-0 z-40">
      <button
        type="button"
        aria-label="Close sidebar popover"
        className="absolute inset-0 bg-black/30"
        onClick={onClose}
      />
      <div className="absolute inset-y-0 left-0 w-[18rem] max-w-[calc(100vw-1rem)] border-r border-line bg-surface shadow-2xl">
        <SidebarPane account={account} onCollapse={onClose} collapseLabel="Collapse sidebar" />
      </div>
    </div>,
    document.body,
  );
}

function SidebarBody({ forceCollapsed, notificationsPanel }: SidebarProps) {
  const sidebarOpen = useAppStore((state) => state.sidebarOpen);
  const setSidebarOpen = useAppStore((state) => state.setSidebarOpen);
  const [popoverOpen, setPopoverOpen] = useState(false);
  const account = useAccountState(notificationsPanel);
  useEffect(() => {
    if (!forceCollapsed) setPopoverOpen(false);
  }, [forceCollapsed]);

  if (forceCollapsed || !sidebarOpen) {
    return (
      <>
        <CollapsedRail
          account={account}
          onExpand={() => (forceCollapsed ? setPopoverOpen(true) : setSidebarOpen(true))}
        />
        {forceCollapsed && popoverOpen && <NarrowPopover account={account} onClose={() => setPopoverOpen(false)} />}
      </>
    );
  }
  return <SidebarPane account={account} onCollapse={() => setSidebarOpen(false)} collapseLabel="Collapse sidebar" />;
}

export function Sidebar(props: SidebarProps) {
  return (
    <SidebarProvider>
      <aside aria-label="Navigation pane" className="h-full min-h-0">
        <SidebarBody {...props} />
      </aside>
      <NewProjectDialog />
    </SidebarProvider>
  );
}
