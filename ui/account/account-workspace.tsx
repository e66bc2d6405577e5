// The account page: signed out, the header and the sign-in card; signed in,
// the profile menu in the header and the account's sections beside a side
// navigation. Sign-in state comes from the shared sign-in hook.
import { Suspense, useEffect, useRef, useState, type ComponentType } from "react";
import { useNavigate } from "@tanstack/react-router";
import { LogOut, Settings } from "lucide-react";
import { Button, Card, RouteLoadingFallback, cx } from "../components";
import { ReportInboxCard, RewardVaultCard, UserProgressionCard } from "../momentum";
import { useAccountDashboardStore } from "../stores";
import { useAuthSession, type AuthSession } from "../workspace/auth/use-auth-session";
import { accountUser, type AccountUser } from "./account-identity";
import {
  accountSections,
  availableAccountSections,
  initialAccountSection,
  type AccountSectionId,
} from "./account-sections";
import { SignInCard } from "./sign-in-card";
import { tolvanTiers, tolvanTierShortLabel } from "../ai/tolvan-tiers";
import { MarluxPanel } from "./marlux-panel";
import type { TolvanTierRate } from "./services/tolvan-usage";
import { TolvanPanel } from "./tolvan-panel";
import { UsageRemainingCard } from "./usage-remaining-card";
import { useVelomarUsage } from "./use-velomar-usage";
import { VelomarBundleCard, openAccountWebPage } from "./velomar-bundle-card";
import { ZevraPanel } from "./zevra-panel";

// The tiers the meeting notes offer are the ones whose usage the page lists.
const tierRates: readonly TolvanTierRate[] = tolvanTiers.map((tier) => ({
  id: tier.id,
  apiModel: tier.apiModel,
  shortLabel: tolvanTierShortLabel(tier),
  creditsPerMin: tier.creditsPerMin,
  description: tier.description,
}));

function Avatar({ user, size = "size-9" }: { user: AccountUser; size?: string }) {
  return user.avatarUrl ? (
    <img
      src={user.avatarUrl}
      alt=""
      referrerPolicy="no-referrer"
      className={cx(size, "shrink-0 rounded-full object-cover")}
    />
  ) : (
    <span
      aria-hidden
      className={cx(
        size,
        "flex shrink-0 items-center justify-center rounded-full bg-accent/15 text-sm font-semibold text-accent",
      )}
    >
      {user.avatarInitials}
    </span>
  );
}

function ProfileMenu({ user, session }: { user: AccountUser; session: AuthSession }) {
  const [open, setOpen] = useState(false);
  const area = useRef<HTMLDivElement>(null);
  const navigate = useNavigate();
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!area.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && setOpen(false);
    document.addEventListener("mousedown", onPress);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [open]);
  const item = "flex h-8 w-full items-center gap-2.5 rounded-md px-2 text-left text-sm text-fg hover:bg-surface-muted";
  return (
    <div ref={area} className="relative">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-label="Profile"
        className="flex items-center gap-2.5 rounded-lg border border-line px-2.5 py-1.5 text-left hover:bg-surface-muted"
        onClick={() => setOpen(!open)}
      >
        <Avatar user={user} size="size-8" />
        <span className="flex min-w-0 flex-col">
          <span className="truncate text-sm font-medium text-fg">{user.name}</span>
          <span className="truncate text-xs text-fg-muted">{user.email}</span>
        </span>
      </button>
      {open && (
        <div
          role="menu"
          aria-label="Profile menu"
          className="absolute right-0 top-full z-30 mt-1 w-48 rounded-lg border border-line bg-surface p-1 shadow-xl"
        >
          <button type="button" role="menuitem" className={item} onClick={() => void navigate({ to: "/settings" })}>
            <Settings className="size-4 text-fg-muted" aria-hidden /> Settings
          </button>
          <button
            type="button"
            role="menuitem"
            className={item}
            onClick={() => {
              setOpen(false);
              void session.signOut();
            }}
          >
            <LogOut className="size-4 text-fg-muted" aria-hidden /> Sign out
          </button>
        </div>
      )}
    </div>
  );
}

function ProfileCard({ user, offline }: { user: AccountUser; offline: boolean }) {
  return (
    <Card className="flex items-center gap-4 p-5" aria-label="Profile">
      <Avatar user={user} size="size-14" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-lg font-semibold text-fg">{user.name}</p>
        <p className="truncate text-sm text-fg-muted">{user.email}</p>
      </div>
      <span
        className={cx(
          "rounded-full px-2.5 py-1 text-xs font-semibold",
          offline ? "bg-amber-500/15 text-amber-600" : "bg-emerald-500/15 text-emerald-600",
        )}
      >
        {offline ? "Offline / unverified" : "Verified online"}
      </span>
    </Card>
  );
}

function NotificationsCard() {
  const notifications = useAccountDashboardStore((state) => state.notifications);
  const toggle = useAccountDashboardStore((state) => state.toggleNotification);
  return (
    <Card className="p-5">
      <h3 className="text-base font-semibold text-fg">Notifications</h3>
      <p className="mt-1 text-sm text-fg-muted">Choose what appears in-app as you work across Tavorin.</p>
      <ul className="mt-4 flex flex-col divide-y divide-line">
        {notifications.map((preference) => (
          <li key={preference.id} className="flex items-center justify-between gap-4 py-3">
            <div>
              <p className="text-sm font-medium text-fg">{preference.label}</p>
              <p className="text-xs text-fg-muted">{preference.hint}</p>
            </div>
            <button
              type="button"
              role="switch"
              aria-checked={preference.enabled}
              aria-label={preference.label}
              onClick={() => toggle(preference.id)}
              className={cx(
                "relative h-5 w-9 shrink-0 rounded-full transition-colors",
                preference.enabled ? "bg-accent" : "bg-surface-raised border border-line",
              )}
            >
              <span
                className={cx(
                  "absolute top-0.5 size-4 rounded-full bg-white shadow transition-all",
                  preference.enabled ? "left-[1.1rem]" : "left-0.5",
                )}
              />
            </button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

function SignOutCard({ session }: { session: AuthSession }) {
  return (
    <Card className="flex flex-wrap items-center justify-between gap-3 p-5">
      <div>
        <h3 className="text-base font-semibold text-fg">Session</h3>
        <p className="mt-1 text-sm text-fg-muted">
          Signing out removes this device's sign-in; your local workspace stays.
        </p>
      </div>
      <Button variant="secondary" onClick={() => void session.signOut()}>
        <LogOut className="size-4" aria-hidden /> Sign out
      </Button>
    </Card>
  );
}

function WebAccountCard() {
  return (
    <Card className="flex flex-wrap items-center justify-between gap-3 p-5">
      <div>
        <h3 className="text-base font-semibold text-fg">Web account</h3>
        <p className="mt-1 text-sm text-fg-muted">
          Manage billing, services, and profile settings on the Tavorin website.
        </p>
      </div>
      <Button variant="secondary" onClick={openAccountWebPage}>
        Open account on web
      </Button>
    </Card>
  );
}

const servicePanelSections: ReadonlySet<AccountSectionId> = new Set(["sync", "zevra", "tolvan", "marlux"]);

// What the page hands the sync panel it is given.
export interface AccountSyncSectionProps {
  signedIn: boolean;
  offline: boolean;
}

function SectionContent({
  section,
  session,
  user,
  onSection,
  syncSection: SyncSection,
}: {
  section: AccountSectionId;
  session: AuthSession;
  user: AccountUser;
  onSection: (section: AccountSectionId) => void;
  syncSection?: ComponentType<AccountSyncSectionProps>;
}) {
  const usage = useVelomarUsage({ signedIn: session.signedIn, offline: session.offline }, tierRates);
  if (section === "sync" && SyncSection) {
    return (
      <Suspense fallback={<RouteLoadingFallback message="Loading sync..." />}>
        <SyncSection signedIn={session.signedIn} offline={session.offline} />
      </Suspense>
    );
  }
  if (section === "velomar") {
    return (
      <VelomarBundleCard
        usage={usage}
        signedIn={session.signedIn}
        offline={session.offline}
        hasSync={SyncSection !== undefined}
        onOpenSection={onSection}
      />
    );
  }
  if (section === "zevra") return <ZevraPanel session={session} />;
  if (section === "tolvan") return <TolvanPanel session={session} tiers={tierRates} />;
  if (section === "marlux") return <MarluxPanel session={session} />;
  if (section === "account") {
    return (
      <div className="flex flex-col gap-4">
        <WebAccountCard />
        <NotificationsCard />
        <SignOutCard session={session} />
      </div>
    );
  }
  if (section === "progress") {
    return (
      <div className="flex flex-col gap-4">
        <UserProgressionCard />
        <RewardVaultCard />
        <ReportInboxCard />
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-4">
      <ProfileCard user={user} offline={session.offline} />
      <UsageRemainingCard
        metrics={usage.metrics}
        blocked={usage.blocked}
        signedIn={session.signedIn}
        hasSync={SyncSection !== undefined}
        onDetails={() => onSection("velomar")}
      />
      <UserProgressionCard />
    </div>
  );
}

export function AccountWorkspace({
  initialSection,
  syncSection,
}: {
  initialSection?: string;
  syncSection?: ComponentType<AccountSyncSectionProps>;
}) {
  const session = useAuthSession();
  const navigate = useNavigate();
  const hasSync = syncSection !== undefined;
  const sections = availableAccountSections(hasSync);
  const [section, setSection] = useState<AccountSectionId>(() => initialAccountSection(initialSection, hasSync));
  // The address names the open section, so a link to another section (the
  // account menu's Sync entry) opens it while the page is shown.
  const [addressed, setAddressed] = useState(initialSection);
  if (addressed !== initialSection) {
    setAddressed(initialSection);
    setSection(initialAccountSection(initialSection, hasSync));
  }
  const openSection = (id: AccountSectionId) => {
    setSection(id);
    void navigate({ to: "/account", search: { section: id }, replace: true });
  };
  const user = accountUser(session.status);
  const current = sections.find((entry) => entry.id === section) ?? accountSections[0];
  const busy = session.signInLoading || session.createAccountLoading;

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-6 p-6">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-2xl font-semibold text-fg">Account</h1>
        {session.signedIn ? (
          <ProfileMenu user={user} session={session} />
        ) : (
          <div className="flex items-center gap-2">
            {session.signInLoading && (
              <Button variant="ghost" onClick={session.cancelLogin}>
                Cancel sign-in
              </Button>
            )}
            <Button variant="secondary" disabled={busy} onClick={session.showCreateAccountForm}>
              {session.createAccountLoading ? "Creating…" : "Create Account"}
            </Button>
          </div>
        )}
      </header>
      {!session.signedIn ? (
        <SignInCard session={session} />
      ) : (
        <div className="grid gap-6 md:grid-cols-[12rem_minmax(0,1fr)]">
          <nav aria-label="Account sections" className="flex flex-col gap-1">
            {sections.map((entry) => (
              <button
                key={entry.id}
                type="button"
                aria-current={entry.id === section ? "page" : undefined}
                onClick={() => openSection(entry.id)}
                className={cx(
                  "h-8 rounded-md px-2 text-left text-sm hover:bg-surface-muted",
                  entry.indented && "ml-4",
                  entry.id === section ? "bg-surface-muted font-medium text-fg" : "text-fg-muted",
                )}
              >
                {entry.label}
              </button>
            ))}
          </nav>
          <section aria-label={current.label} className="flex min-w-0 flex-col gap-4">
            {/* A service's panel opens with its own header, title and line, which would only repeat this one. */}
            {!servicePanelSections.has(current.id) && (
              <div>
                <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Account section</p>
                <h2 id="account-section-title" className="text-xl font-semibold text-fg">
                  {current.label}
                </h2>
                <p className="text-sm text-fg-muted">{current.description}</p>
              </div>
            )}
            <SectionContent
              section={section}
              session={session}
              user={user}
              onSection={openSection}
              syncSection={syncSection}
            />
          </section>
        </div>
      )}
    </div>
  );
}
