import { describe, expect, it } from "vitest";
import { syncRailStatus, syncStatusLongLabel, syncStatusShortLabel, type SyncFacts } from "./sync-rail-status";

const ready: SyncFacts = {
  desktopShell: true,
  signedIn: true,
  offline: false,
  registered: true,
  forceSyncLoading: false,
  sessionStatuses: ["done"],
  conflictCount: 0,
};

describe("syncRailStatus", () => {
  it.each([
    ["everything in order", {}, "synced"],
    ["a pending session", { sessionStatuses: ["done", "pending"] }, "syncing"],
    ["a pending session while signed out", { signedIn: false, sessionStatuses: ["pending"] }, "syncing"],
    ["the sync page busy", { forceSyncLoading: true }, "syncing"],
    ["outside the desktop shell", { desktopShell: false }, "idle"],
    ["signed out", { signedIn: false }, "idle"],
    ["an unregistered device", { registered: false, offline: true }, "idle"],
    ["offline", { offline: true }, "error"],
    ["a conflict", { conflictCount: 1 }, "error"],
    ["a failed newest session", { sessionStatuses: ["error", "done"] }, "error"],
    ["an older failed session", { sessionStatuses: ["done", "error"] }, "synced"],
  ] as [string, Partial<SyncFacts>, string][])("is %s → %s", (_name, facts, expected) => {
    expect(syncRailStatus({ ...ready, ...facts })).toBe(expected);
  });

  it("names each status", () => {
    expect(syncStatusLongLabel("idle")).toBe("Sync: not set up");
    expect(syncStatusShortLabel("syncing")).toBe("Syncing…");
    expect(syncStatusShortLabel(null)).toBe("—");
    expect(syncStatusLongLabel(null)).toBe("Sync status");
  });
});
