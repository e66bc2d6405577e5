// The one sync action that may run in this window at a time ("refresh",
// "register", "upload" or "download"), shared by the panel, which disables
// every action while one runs, and the status, which shows it as syncing.
import { create } from "zustand";

export type SyncAction = "refresh" | "register" | "upload" | "download";

interface SyncActivity {
  running: SyncAction | null;
  // Claims the slot; false when another action holds it.
  begin: (action: SyncAction) => boolean;
  end: () => void;
}

export const useSyncActivity = create<SyncActivity>((set, get) => ({
  running: null,
  begin: (action) => {
    if (get().running) return false;
    set({ running: action });
    return true;
  },
  end: () => set({ running: null }),
}));
