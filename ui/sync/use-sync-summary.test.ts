import { describe, expect, it } from "vitest";
import type { SyncSessionRecord } from "./sync-records";
import { syncSummaryOf } from "./use-sync-summary";

const session = (fields: Partial<SyncSessionRecord>): SyncSessionRecord => ({
  id: "s",
  direction: "upload",
  status: "success",
  startedAt: "2026-12-16T09:00:00Z",
  deviceLabel: "",
  bytes: 0,
  recordCount: 0,
  conflictCount: 0,
  message: "",
  ...fields,
});

describe("the sync summary", () => {
  const online = { signedIn: true, offline: false, authError: false };
  const uploaded = session({ completedAt: "2026-12-16T09:01:00Z" });
  const shortTime = new Date("2026-12-16T09:01:00Z").toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    hour: "numeric",
    minute: "2-digit",
  });

  it.each([
    [
      "signed out",
      { ...online, signedIn: false },
      { sessions: [uploaded], conflicts: [] },
      {
        syncEnabled: false,
        lastSyncLabel: "Sign in required",
        deviceCount: 0,
        conflictsLabel: "N/A",
        health: "warning",
      },
    ],
    [
      "offline",
      { ...online, offline: true },
      { sessions: [uploaded], conflicts: [] },
      {
        syncEnabled: false,
        lastSyncLabel: "Offline / unverified",
        deviceCount: 1,
        conflictsLabel: "N/A",
        health: "warning",
      },
    ],
    // A registration is no sync; the newest upload or download is.
    [
      "after an upload",
      online,
      { sessions: [session({ direction: "register" }), uploaded], conflicts: [] },
      { syncEnabled: true, lastSyncLabel: shortTime, deviceCount: 1, conflictsLabel: "", health: "ok" },
    ],
    [
      "never synced",
      online,
      { sessions: [session({ direction: "register" })], conflicts: [] },
      { lastSyncLabel: "Never", health: "ok" },
    ],
    [
      "a failed download and a kept copy",
      online,
      { sessions: [session({ direction: "download", status: "error" }), uploaded], conflicts: [{} as never] },
      { lastSyncLabel: shortTime, conflictsLabel: "1 kept copy", health: "warning" },
    ],
    ["a sign-in error", { ...online, authError: true }, { sessions: [], conflicts: [] }, { health: "warning" }],
  ])("%s", (_name, inputs, history, summary) => {
    expect(syncSummaryOf(inputs, history)).toMatchObject(summary);
  });
});
