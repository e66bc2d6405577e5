import { describe, expect, it } from "vitest";
import { formatStorageBytes, normalizeSyncUsage, summarizeSyncManifest } from "./sync-overview";

describe("normalizeSyncUsage", () => {
  it("reads nested figures and falls back to zero of 1 GiB", () => {
    const usage = normalizeSyncUsage({ usage: { syncEnabled: true, storage: { usedBytes: 1536, limitBytes: 2048 }, commitsToday: "3",
      sessions: { succeeded: 4, failed: "1" } } });
    expect(usage).toMatchObject({ serviceEnabled: true, storageLabel: "1.5 KB of 2.0 KB (75%)", commitsToday: 3, commitsTodayLimit: 10000,
      sessionsSucceeded: 4, sessionsFailed: 1 });
    expect(normalizeSyncUsage(undefined)).toMatchObject({ serviceEnabled: false, storageLabel: "0 B of 1.00 GB (0%)", commitsToday: 0,
      commitsTodayLimit: 10000, sessionsSucceeded: 0, sessionsFailed: 0 });
    expect(normalizeSyncUsage({ enabled: true, storageUsedBytes: 5, limit: "10", commits24h: Infinity })).toMatchObject({
      serviceEnabled: true, storageLabel: "5 B of 10 B (50%)", commits24h: 0 });
  });

  it.each([[0, "0 B"], [1023, "1023 B"], [1024, "1.0 KB"], [5 * 1024 ** 2, "5.0 MB"], [1024 ** 3, "1.00 GB"]])("formats %d as %s", (bytes, text) => {
    expect(formatStorageBytes(bytes)).toBe(text);
  });
});

describe("summarizeSyncManifest", () => {
  it.each([
    ["no answer", undefined, { snapshotCount: 0, message: "No encrypted workspace snapshot has been committed yet." }],
    ["an empty snapshots list", { snapshots: [] }, { snapshotCount: 0, message: "No encrypted workspace snapshot has been committed yet." }],
    ["a delete after an upsert", { entries: [
      { seq: 1, op: "upsert", pathHmac: "p1", contentHash: "h1", sizeBytes: 10 }, { seq: 2, op: "delete", pathHmac: "p2", contentHash: "h2" },
    ] }, { objectKey: "p1", checksum: "h1", snapshotBytes: 10, snapshotCount: 2, message: "Latest encrypted workspace snapshot is available." }],
    ["a latest record", { latest: { key: "k", committedAt: "2030-01-01", deviceLabel: "Laptop", bytes: 0 } },
      { objectKey: "k", committedAt: "2030-01-01", deviceLabel: "Laptop", snapshotCount: 1, message: "Latest encrypted workspace snapshot is available." }],
  ] as [string, unknown, object][])("%s", (_name, answer, summary) => {
    expect(summarizeSyncManifest(answer)).toEqual(summary);
  });
});
