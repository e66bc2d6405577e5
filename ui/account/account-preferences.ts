// The account's notification switches: kept for the run, in memory only.
import { create } from "zustand";

export type NotificationId = "dailyProjectSummary" | "weeklyReviewDigest" | "reminderNotifications" | "securityAlerts" | "productUpdates";

export interface NotificationPreference {
  id: NotificationId;
  label: string;
  hint: string;
}

export const notificationPreferences: readonly NotificationPreference[] = [
  { id: "dailyProjectSummary", label: "Daily project summary", hint: "In-app snapshot of blockers, due work, and momentum." },
  { id: "weeklyReviewDigest", label: "Weekly review digest", hint: "Local highlights from progress, risk, and completed work." },
  { id: "reminderNotifications", label: "Reminder notifications", hint: "Desktop reminders for scheduled work." },
  { id: "securityAlerts", label: "Security alerts", hint: "Sign-in and device activity we detect." },
  { id: "productUpdates", label: "Product updates", hint: "Release notes and new capabilities." },
];

interface AccountPreferences {
  notifications: Record<NotificationId, boolean>;
  toggleNotification: (id: NotificationId) => void;
}

export const useAccountPreferences = create<AccountPreferences>((set) => ({
  notifications: { dailyProjectSummary: true, weeklyReviewDigest: true, reminderNotifications: true, securityAlerts: true, productUpdates: false },
  toggleNotification: (id) => set((state) => ({ notifications: { ...state.notifications, [id]: !state.notifications[id] } })),
}));
