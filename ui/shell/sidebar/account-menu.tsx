// The account footer of the pane, the rail's round account button and the menu
// both open: Account, Settings, About, Sync (while signed in) with its status
// and, where the window has the panel, Notifications. The footer shows the
// sync status icon.
import { useEffect, useEffectEvent, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import {
  Bell,
  ChevronUp,
  CircleUser,
  UserRound,
  Cloud,
  CloudAlert,
  CloudOff,
  Info,
  Loader2,
  Settings,
} from "lucide-react";
import { cx } from "../../components";
import { syncStatusLongLabel, syncStatusShortLabel, useSyncRailStatus, type SyncRailStatus } from "../../sync";
import { useAppStore } from "../../stores";
import { useSidebarModel } from "./sidebar-model";

export interface AccountState {
  signedIn: boolean;
  email: string;
  // The sign-in status has been read once.
  loaded: boolean;
  updateAvailable: boolean;
  notificationsPanel: boolean;
}

const statusColor: Record<SyncRailStatus, string> = {
  synced: "text-emerald-500",
  syncing: "text-emerald-500",
  error: "text-rose-500",
  idle: "text-fg-subtle",
};

export function SyncStatusIcon({ status }: { status: SyncRailStatus }) {
  const Icon = status === "error" ? CloudAlert : status === "idle" ? CloudOff : Cloud;
  const label = syncStatusLongLabel(status);
  return (
    <span
      role="img"
      aria-label={label}
      title={label}
      className={cx("relative inline-flex shrink-0", statusColor[status])}
    >
      <Icon className="size-4" aria-hidden />
      {status === "syncing" && <Loader2 className="absolute -bottom-1 -right-1 size-2.5 animate-spin" aria-hidden />}
    </span>
  );
}

function useMenuDismissal(open: boolean, close: () => void, inside: RefObject<HTMLElement | null>[]) {
  const model = useSidebarModel();
  const closeRef = useRef(close);
  closeRef.current = close;
  const pressedOutside = useEffectEvent((target: Node) => !inside.some((ref) => ref.current?.contains(target)));
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (pressedOutside(event.target as Node)) closeRef.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") closeRef.current();
    };
    document.addEventListener("mousedown", onPress);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [open]);
  // Any navigation closes it.
  useEffect(() => closeRef.current(), [model.pathname, model.searchStr]);
}

// The account menu's state, shared by the footer and the collapsed rail's
// button: open or not, the sync status it shows, and the refs a click outside
// of which closes it.
function useAccountMenu(account: AccountState) {
  const [open, setOpen] = useState(false);
  const status = useSyncRailStatus({ signedIn: account.signedIn && account.loaded });
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  useMenuDismissal(open, () => setOpen(false), [trigger, menu]);
  return { open, setOpen, status, trigger, menu };
}

function MenuItems({ account, status, onDone }: { account: AccountState; status: SyncRailStatus; onDone: () => void }) {
  const { navigate } = useSidebarModel();
  const attention = useAppStore((state) => state.contextPanelNotificationsAttentionCount);
  const setNotificationsPanelOpen = useAppStore((state) => state.setNotificationsPanelOpen);
  const go = (to: string, search?: Record<string, string>) => {
    onDone();
    navigate(to, search);
  };
  const item = "flex h-8 w-full items-center gap-2.5 rounded-md px-2 text-left text-sm text-fg hover:bg-surface-muted";
  return (
    <div role="menu" aria-label="Account menu" className="p-1">
      <button type="button" role="menuitem" className={item} onClick={() => go("/account")}>
        <UserRound className="size-4 text-fg-muted" aria-hidden /> Account
      </button>
      <button type="button" role="menuitem" className={item} onClick={() => go("/settings")}>
        <Settings className="size-4 text-fg-muted" aria-hidden /> Settings
      </button>
      <button
        type="button"
        role="menuitem"
        className={cx(item, account.updateAvailable && "text-orange-500")}
        onClick={() => go("/about")}
      >
        <Info className="size-4" aria-hidden /> <span className="flex-1">About</span>
        {account.updateAvailable && (
          <span className="rounded-full bg-orange-500 px-2 text-[10px] font-semibold leading-4 text-white">Update</span>
        )}
      </button>
      {account.signedIn && (
        <button type="button" role="menuitem" className={item} onClick={() => go("/account", { section: "sync" })}>
          <SyncStatusIcon status={status} /> <span className="flex-1">Sync</span>
          <span className="text-xs text-fg-muted">{syncStatusShortLabel(status)}</span>
        </button>
      )}
      {account.notificationsPanel && <div className="my-1 h-px bg-line" role="separator" />}
      {account.notificationsPanel && (
        <button
          type="button"
          role="menuitem"
          className={item}
          onClick={() => {
            onDone();
            setNotificationsPanelOpen(true);
          }}
        >
          <Bell className="size-4 text-fg-muted" aria-hidden /> <span className="flex-1">Notifications</span>
          <span
            aria-label={attention === 1 ? "1 unread" : `${attention} unread`}
            className={cx(
              "rounded-full px-1.5 text-[10px] font-semibold leading-4",
              attention > 0 ? "bg-red-600 text-white" : "bg-surface-raised text-fg-muted",
            )}
          >
            {attention}
          </span>
        </button>
      )}
    </div>
  );
}

const accountLabel = (account: AccountState) =>
  account.signedIn ? account.email.trim() || "Tavorin account" : "Local Workspace";

export function AccountFooter({ account }: { account: AccountState }) {
  const { open, setOpen, status, trigger, menu } = useAccountMenu(account);
  return (
    <div
      role="region"
      aria-label={account.signedIn ? "Account" : "Local workspace"}
      data-tour-id="local-workspace"
      className="relative border-t border-line p-2"
    >
      {open && (
        <div
          ref={menu}
          className="absolute inset-x-2 bottom-full mb-1 rounded-lg border border-line bg-surface shadow-xl"
        >
          <MenuItems account={account} status={status} onDone={() => setOpen(false)} />
        </div>
      )}
      <button
        ref={trigger}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        className="flex h-10 w-full items-center gap-2.5 rounded-lg px-2 text-sm hover:bg-surface-muted"
        onClick={() => setOpen(!open)}
      >
        <CircleUser className="size-5 shrink-0 text-fg-muted" aria-hidden />
        <span className={cx("min-w-0 flex-1 truncate text-left", account.signedIn ? "text-fg" : "text-fg-muted")}>
          {accountLabel(account)}
        </span>
        <SyncStatusIcon status={status} />
        <ChevronUp className={cx("size-4 text-fg-subtle transition-transform", !open && "rotate-180")} aria-hidden />
      </button>
    </div>
  );
}

const menuWidth = 240;
const edgeGap = 8;

const dotColor: Record<SyncRailStatus, string> = {
  synced: "bg-emerald-500",
  syncing: "bg-emerald-500 animate-pulse",
  error: "bg-rose-500",
  idle: "bg-fg-subtle",
};

function FloatingMenu({
  anchor,
  children,
  menuRef,
}: {
  anchor: RefObject<HTMLElement | null>;
  children: ReactNode;
  menuRef: RefObject<HTMLDivElement | null>;
}) {
  const [position, setPosition] = useState<{ left: number; bottom: number } | null>(null);
  useLayoutEffect(() => {
    const place = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (!rect) return;
      const centred = rect.left + rect.width / 2 - menuWidth / 2;
      const left = Math.min(Math.max(edgeGap, centred), window.innerWidth - menuWidth - edgeGap);
      setPosition({ left, bottom: window.innerHeight - rect.top + 6 });
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [anchor]);
  if (!position) return null;
  return createPortal(
    <div
      ref={menuRef}
      className="fixed z-50 rounded-lg border border-line bg-surface shadow-xl"
      style={{ width: menuWidth, left: position.left, bottom: position.bottom }}
    >
      {children}
    </div>,
    document.body,
  );
}

export function RailAccountButton({ account }: { account: AccountState }) {
  const { open, setOpen, status, trigger, menu } = useAccountMenu(account);
  return (
    <>
      <button
        ref={trigger}
        type="button"
        aria-label="Account menu"
        title="Account"
        aria-haspopup="menu"
        aria-expanded={open}
        data-tour-id="local-workspace"
        className="relative flex size-10 items-center justify-center rounded-full border border-line bg-surface-muted text-fg-muted hover:text-fg"
        onClick={() => setOpen(!open)}
      >
        <CircleUser className="size-5" aria-hidden />
        <span
          className={cx("absolute bottom-0.5 right-0.5 size-2.5 rounded-full ring-2 ring-surface", dotColor[status])}
          aria-hidden
        />
      </button>
      {open && (
        <FloatingMenu anchor={trigger} menuRef={menu}>
          <MenuItems account={account} status={status} onDone={() => setOpen(false)} />
        </FloatingMenu>
      )}
    </>
  );
}
