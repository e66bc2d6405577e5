import { describe, expect, it } from "vitest";
import { formatStorageBytes, latestSnapshotLine, normalizeSyncUsage, summarizeSyncManifest } from "./sync-overview";

describe("normalizeSyncUsage", () => {
  it("reads nested figures and falls back to zero of 1 GiB", () => {
    const usage = normalizeSyncUsage({
      usage: {
        syncEnabled: true,
        storage: { usedBytes: 1536, limitBytes: 2048 },
        commitsToday: "3",
        sessions: { succeeded: 4, failed: "1" },
      },
    });
    expect(usage).toMatchObject({
      serviceEnabled: true,
      storageLabel: "1.5 KB of 2.0 KB (75%)",
      commitsToday: 3,
      commitsTodayLimit: 10000,
      sessionsSucceeded: 4,
      sessionsFailed: 1,
    });
    expect(normalizeSyncUsage(undefined)).toMatchObject({
      serviceEnabled: false,
      storageLabel: "0 B of 1.00 GB (0%)",
      commitsToday: 0,
      commitsTodayLimit: 10000,
      sessionsSucceeded: 0,
      sessionsFailed: 0,
    });
    expect(normalizeSyncUsage({ enabled: true, storageUsedBytes: 5, limit: "10", commits24h: Infinity })).toMatchObject(
      {
        serviceEnabled: true,
        storageLabel: "5 B of 10 B (50%)",
        commits24h: 0,
      },
    );
  });

  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [5 * 1024 ** 2, "5.0 MB"],
    [1024 ** 3, "1.00 GB"],
  ])("formats %d as %s", (bytes, text) => {
    expect(formatStorageBytes(bytes)).toBe(text);
  });
});

describe("summarizeSyncManifest", () => {
  it.each([
    ["no answer", undefined, { snapshotCount: 0, message: "No encrypted workspace snapshot has been committed yet." }],
    [
      "an empty snapshots list",
      { snapshots: [] },
      { snapshotCount: 0, message: "No encrypted workspace snapshot has been committed yet." },
    ],
    [
      "a delete after an upsert",
      {
        entries: [
          { seq: 1, op: "upsert", pathHmac: "p1", contentHash: "h1", sizeBytes: 10 },
          { seq: 2, op: "delete", pathHmac: "p2", contentHash: "h2" },
        ],
      },
      {
        objectKey: "p1",
        checksum: "h1",
        snapshotBytes: 10,
        snapshotCount: 2,
        message: "Latest encrypted workspace snapshot is available.",
      },
    ],
    [
      "a latest record",
      { latest: { key: "k", committedAt: "2030-01-01", deviceLabel: "Laptop", bytes: 0 } },
      {
        objectKey: "k",
        committedAt: "2030-01-01",
        deviceLabel: "Laptop",
        snapshotCount: 1,
        message: "Latest encrypted workspace snapshot is available.",
      },
    ],
  ] as [string, unknown, object][])("%s", (_name, answer, summary) => {
    expect(summarizeSyncManifest(answer)).toEqual(summary);
  });
});

describe("the latest snapshot line", () => {
  const committed = "2026-12-16T09:30:00Z";
  const when = new Date(committed).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
  const manifest = (entry: object) =>
    summarizeSyncManifest({
      entries: [
        { seq: 1, op: "upsert", pathHmac: "p1", contentHash: "h1", deviceId: "dev-old" },
        { seq: 2, op: "upsert", pathHmac: "p1", contentHash: "h2", ...entry },
      ],
    });
  it.each([
    [
      "committed by this device",
      { deviceId: "dev-mine", committedAt: committed },
      { deviceId: "dev-mine", uploadedHere: false },
      `Latest snapshot: ${when} from this device.`,
    ],
    [
      "uploaded here, the service naming no device",
      { createdAt: committed },
      { deviceId: "dev-mine", uploadedHere: true },
      `Latest snapshot: ${when} from this device.`,
    ],
    [
      "another device the service names",
      { deviceId: "dev-other", deviceLabel: "Tavorin desktop (Linux)" },
      { deviceId: "dev-mine", uploadedHere: false },
      "Latest snapshot: available from Tavorin desktop (Linux).",
    ],
    [
      "another device by id only",
      { deviceId: "dev-other", committedAt: "soon" },
      { deviceId: "dev-mine", uploadedHere: false },
      "Latest snapshot: soon from another device.",
    ],
    ["nothing known", {}, { uploadedHere: false }, "Latest snapshot: available from unknown device."],
  ])("%s", (_name, entry, own, line) => {
    expect(latestSnapshotLine(manifest(entry), own)).toBe(line);
  });

  it("says so when nothing was committed", () => {
    expect(latestSnapshotLine(summarizeSyncManifest({ entries: [] }), { uploadedHere: false })).toBe(
      "No encrypted workspace snapshot has been committed yet.",
    );
  });
});
