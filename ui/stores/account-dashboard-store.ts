// The account page's preferences for the run and its sync busy flag, in
// memory only. The notification switches are read by nobody else. `forceSync`
// invents nothing: it runs the reload it is handed (the page's usage and sync
// readings) with the busy flag set, so the sync rail shows "syncing" only
// while something really loads, and a second press while busy is ignored.
import { create } from "zustand";

export type AccountNotificationId =
  "dailyProjectSummary" | "weeklyReviewDigest" | "reminderNotifications" | "securityAlerts" | "productUpdates";

export interface AccountNotificationSwitch {
  id: AccountNotificationId;
  label: string;
  hint: string;
  enabled: boolean;
}

export const initialAccountNotifications: readonly AccountNotificationSwitch[] = [
  {
    id: "dailyProjectSummary",
    label: "Daily project summary",
    hint: "In-app snapshot of blockers, due work, and momentum.",
    enabled: true,
  },
  {
    id: "weeklyReviewDigest",
    label: "Weekly review digest",
    hint: "Local highlights from progress, risk, and completed work.",
    enabled: true,
  },
  {
    id: "reminderNotifications",
    label: "Reminder notifications",
    hint: "Desktop reminders for scheduled work.",
    enabled: true,
  },
  { id: "securityAlerts", label: "Security alerts", hint: "Sign-in and device activity we detect.", enabled: true },
  { id: "productUpdates", label: "Product updates", hint: "Release notes and new capabilities.", enabled: false },
];

interface AccountDashboardStore {
  notifications: readonly AccountNotificationSwitch[];
  toggleNotification(id: AccountNotificationId): void;
  forceSyncLoading: boolean;
  // Resolves once the reload has ended (also when it failed: the page words its own failures).
  forceSync(reload: () => Promise<unknown>): Promise<void>;
}

export const useAccountDashboardStore = create<AccountDashboardStore>()((set, get) => ({
  notifications: initialAccountNotifications,
  toggleNotification: (id) =>
    set((state) => ({
      notifications: state.notifications.map((n) => (n.id === id ? { ...n, enabled: !n.enabled } : n)),
    })),
  forceSyncLoading: false,
  forceSync: async (reload) => {
    if (get().forceSyncLoading) return;
    set({ forceSyncLoading: true });
    try {
      await reload();
    } catch {
      // The reload reports its own failure where it shows its figures.
    } finally {
      set({ forceSyncLoading: false });
    }
  },
}));
