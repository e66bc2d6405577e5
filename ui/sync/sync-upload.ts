// Registering this device with the sync service and uploading an encrypted
// snapshot of the workspace. Each action ends with exactly one history row and
// answers a result; only an empty passphrase is refused outright.
import {
  invokeSyncCommit,
  invokeSyncPresignUpload,
  invokeSyncRegisterDevice,
  syncCreateKdfParams,
  syncSealSnapshot,
} from "../bridge/sync";
import { bytesOf } from "../bridge";
import { nowIso } from "../data";
import { asObject, failureText, textField } from "./sync-fields";
import { findManifestHead, normalizePresignResponse } from "./sync-manifest";
import {
  newSyncSessionId,
  recordSyncObjectVersion,
  recordSyncSession,
  type SyncActionResult,
  type SyncSessionRecord,
} from "./sync-records";
import {
  readStoredKdfParams,
  readSyncRegistration,
  syncDeviceIdKey,
  syncDeviceLabel,
  syncKdfParamsKey,
  syncPlatformName,
  syncWorkspaceIdKey,
  writeSyncSetting,
} from "./sync-settings";
import {
  readWorkspaceContent,
  snapshotMetadataText,
  snapshotObjectPath,
  snapshotPieces,
  snapshotRecordCount,
  snapshotTextLimit,
} from "./workspace-snapshot";

export const passphraseRequired = "Enter your Sync passphrase first.";

function finished(session: SyncSessionRecord): SyncActionResult {
  return {
    status: session.status === "success" ? "success" : "error",
    message: session.status === "success" ? session.message : (session.errorMessage ?? session.message),
    session,
  };
}

function baseSession(id: string, direction: SyncSessionRecord["direction"], startedAt: string): SyncSessionRecord {
  return {
    id,
    direction,
    status: "success",
    startedAt,
    completedAt: nowIso(),
    deviceLabel: syncDeviceLabel(),
    bytes: 0,
    recordCount: 0,
    conflictCount: 0,
    message: "",
  };
}

export async function recordFailure(
  id: string,
  direction: "register" | "upload" | "download",
  startedAt: string,
  message: string,
  error: unknown,
): Promise<SyncActionResult> {
  return finished(
    await recordSyncSession({
      ...baseSession(id, direction, startedAt),
      status: "error",
      message,
      errorMessage: failureText(error),
    }),
  );
}

export async function registerSyncDevice(): Promise<SyncActionResult> {
  const startedAt = nowIso();
  const id = newSyncSessionId();
  try {
    const answer = asObject(
      await invokeSyncRegisterDevice({ deviceName: syncDeviceLabel(), deviceOs: syncPlatformName() }),
    );
    const workspace = answer.workspace;
    const workspaceId =
      typeof workspace === "object" && workspace !== null ? (workspace as Record<string, unknown>).id : undefined;
    const deviceId = answer.deviceId;
    if (typeof workspaceId !== "string" || typeof deviceId !== "string")
      throw new Error("Sync registration did not return workspace/device identifiers.");
    await writeSyncSetting(syncWorkspaceIdKey, workspaceId);
    await writeSyncSetting(syncDeviceIdKey, deviceId);
    return finished(
      await recordSyncSession({
        ...baseSession(id, "register", startedAt),
        message: textField(answer.message) ?? "This device is registered for Sync.",
      }),
    );
  } catch (error) {
    return recordFailure(id, "register", startedAt, "Could not register this device for Sync.", error);
  }
}

// Sends the envelope to a presigned address straight from the page.
async function sendToStorage(
  url: string,
  method: string | undefined,
  headers: Record<string, string>,
  bytes: Uint8Array<ArrayBuffer>,
) {
  let response: Response;
  try {
    response = await fetch(url, {
      method: method ?? "PUT",
      headers: { "content-type": "application/octet-stream", ...headers },
      body: bytes,
    });
  } catch (error) {
    throw new Error(`Could not reach Sync storage: ${failureText(error)}`);
  }
  if (response.status < 200 || response.status > 299)
    throw new Error(`Sync storage refused the upload with ${response.status}.`);
}

export async function uploadWorkspaceSnapshot(
  passphrase: string,
  options: { textLimit?: number } = {},
): Promise<SyncActionResult> {
  if (!passphrase.trim()) throw new Error(passphraseRequired);
  const startedAt = nowIso();
  const id = newSyncSessionId();
  try {
    const registration = await readSyncRegistration();
    if (!registration) throw new Error("Register this device for Sync before uploading.");
    const params = (await readStoredKdfParams()) ?? (await syncCreateKdfParams());
    await writeSyncSetting(syncKdfParamsKey, JSON.stringify(params));
    const content = await readWorkspaceContent(options.textLimit ?? snapshotTextLimit);
    const snapshot = { exportedAt: new Date().toISOString(), tables: content.tables };
    // Joined, encoded, sealed and hashed natively: the page never holds the
    // snapshot or its envelope as one text.
    // One key derivation also gives the object path's digest and the sealed metadata.
    const sealed = await syncSealSnapshot(passphrase, params, await snapshotPieces(content, snapshot.exportedAt), {
      path: snapshotObjectPath,
      metadata: snapshotMetadataText(snapshot),
    });
    const pathHmac = sealed.pathHmac;
    const meta = sealed.metadata;
    if (!pathHmac || !meta) throw new Error("Sync sealing did not return the object digest and metadata.");
    const envelope = bytesOf(sealed.envelope);
    const contentHash = sealed.contentHash;
    const head = await findManifestHead(registration, pathHmac);
    const presigned = normalizePresignResponse(
      await invokeSyncPresignUpload({
        workspaceId: registration.workspaceId,
        contentHash,
        sizeBytes: envelope.length,
      }),
    );
    // Every envelope has a fresh nonce, so there is always something to send;
    // a commit without the bytes would publish a version nobody can download.
    if (!presigned.url) throw new Error("Sync upload URL was not returned.");
    await sendToStorage(presigned.url, presigned.method, presigned.headers, envelope);
    await invokeSyncCommit({
      workspaceId: registration.workspaceId,
      deviceId: registration.deviceId,
      pathHmac,
      expectedHeadVersionId: head?.versionId ?? null,
      op: "upsert",
      contentHash,
      encryptedMeta: meta.ciphertext,
      metaNonce: meta.nonce,
    });
    const session: SyncSessionRecord = {
      ...baseSession(id, "upload", startedAt),
      objectKey: pathHmac,
      checksum: contentHash,
      bytes: envelope.length,
      recordCount: snapshotRecordCount(snapshot),
      message: "Encrypted workspace snapshot uploaded.",
    };
    await recordSyncObjectVersion({
      objectKey: pathHmac,
      checksum: contentHash,
      deviceLabel: session.deviceLabel,
      committedAt: session.completedAt ?? nowIso(),
      bytes: envelope.length,
    });
    return finished(await recordSyncSession(session));
  } catch (error) {
    return recordFailure(id, "upload", startedAt, "Could not upload encrypted workspace snapshot.", error);
  }
}
