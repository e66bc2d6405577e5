// Downloading the newest snapshot of the sync workspace and merging it into
// this one. The fetched bytes are checked against the manifest's hash and the
// envelope's format before anything is decrypted (the native command answers
// these sentences).
import { invokeSyncPresignDownload, syncOpenSnapshot } from "../bridge/sync";
import { nowIso } from "../data";
import { readManifestEntries, normalizePresignResponse } from "./sync-manifest";
import { newSyncSessionId, recordSyncConflict, recordSyncSession, type SyncActionResult } from "./sync-records";
import { restoreWorkspaceSnapshot } from "./sync-restore";
import { readSyncRegistration, syncDeviceLabel } from "./sync-settings";
import { passphraseRequired, recordFailure } from "./sync-upload";
import { restorableSnapshotOf } from "./workspace-snapshot";

export const checksumMismatch = "The downloaded Sync snapshot does not match its checksum.";
export const unsupportedSchema = "The downloaded Sync snapshot has a format this version of Tavorin cannot read.";

export async function downloadWorkspaceSnapshot(passphrase: string): Promise<SyncActionResult> {
  if (!passphrase.trim()) throw new Error(passphraseRequired);
  const startedAt = nowIso();
  const id = newSyncSessionId();
  try {
    const registration = await readSyncRegistration();
    if (!registration) throw new Error("Register this device for Sync before downloading.");
    const entries = await readManifestEntries(registration, 200);
    const entry = [...entries].reverse().find((item) => item.op === "upsert" && typeof item.contentHash === "string");
    if (!entry?.contentHash) throw new Error("No Sync snapshot is available to download yet.");
    const presigned = normalizePresignResponse(
      await invokeSyncPresignDownload({
        workspaceId: registration.workspaceId,
        deviceId: registration.deviceId,
        contentHash: entry.contentHash,
      }),
    );
    if (!presigned.url) throw new Error("Sync download URL was not returned.");
    const response = await fetch(presigned.url, { method: presigned.method ?? "GET" });
    if (response.status < 200 || response.status > 299)
      throw new Error(`Sync download failed with ${response.status}.`);
    // Hashed, checked, decrypted and read natively; the rows come back in
    // pieces and the files as bytes, so the page never parses one large text.
    const opened = await syncOpenSnapshot(passphrase, entry.contentHash, new Uint8Array(await response.arrayBuffer()));
    const merged = await restoreWorkspaceSnapshot(await restorableSnapshotOf(opened), id);
    const session = await recordSyncSession({
      id,
      direction: "download",
      status: "success",
      startedAt,
      completedAt: nowIso(),
      deviceLabel: syncDeviceLabel(),
      objectKey: entry.pathHmac,
      checksum: opened.plaintextSha256,
      bytes: entry.sizeBytes ?? 0,
      recordCount: merged.recordCount,
      conflictCount: merged.conflicts.length,
      message: "Encrypted workspace snapshot downloaded and restored.",
    });
    for (const conflict of merged.conflicts) await recordSyncConflict(conflict.record, conflict.metadata);
    return {
      status: "success",
      message: session.message,
      session,
      conflicts: merged.conflicts.map((conflict) => conflict.record),
    };
  } catch (error) {
    return recordFailure(id, "download", startedAt, "Could not download the latest Sync snapshot.", error);
  }
}
