// Two devices of one account, each a real native core with its own workspace
// and its own keyring, against the fake hosted service and its object store.
// Node's fetch stands in for the web view's.
import { execFileSync } from "node:child_process";
import { createDecipheriv, createHash } from "node:crypto";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startPrivateKeyring, type PrivateKeyring } from "../../e2e/private-keyring.js";
import { startFakeHostedService, type FakeHostedService } from "../../testing/node/fake-hosted-service.js";
import { bytesOf, type ByteReply } from "../bridge";
import { getWorkspaceDbExecutor, type BindValue, type DbRow } from "../data";
import { hasSecretService, NativeTestBridge } from "../testing/native-test-bridge";
import { checksumMismatch, downloadWorkspaceSnapshot, unsupportedSchema } from "./sync-download";
import { restoreWorkspaceSnapshot } from "./sync-restore";
import { registerSyncDevice, uploadWorkspaceSnapshot } from "./sync-upload";
import { isSnapshotSetting, snapshotTables, snapshotTooLarge, type RestorableSnapshot } from "./workspace-snapshot";

const passphrase = "correct horse battery staple";
const email = "ann@example.com";

interface Device {
  bridge: NativeTestBridge;
  keyring: PrivateKeyring;
}

let service: FakeHostedService;
const devices: Device[] = [];

async function startDevice(): Promise<Device> {
  const keyring = await startPrivateKeyring();
  const seeded = await service.control("POST", "sessions", { email });
  keyring.store("tavorin.refresh_token", seeded.refreshToken);
  const bridge = await NativeTestBridge.start({
    env: {
      ...keyring.env,
      TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
      TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
      TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
    },
  });
  const device = { bridge, keyring };
  devices.push(device);
  return device;
}

// Makes `device` the page's bridge: what runs next runs on that device.
const on = (device: Device) => device.bridge.install();

async function sql(query: string, values: BindValue[] = []) {
  return (await getWorkspaceDbExecutor()).execute(query, values);
}
async function rows(query: string, values: BindValue[] = []): Promise<DbRow[]> {
  return (await getWorkspaceDbExecutor()).select(query, values);
}
async function documentBytes(device: Device, id: string): Promise<string> {
  return new TextDecoder().decode(
    bytesOf((await device.bridge.raw("read_document_blob", { assetId: id })) as ByteReply),
  );
}
async function saveDocument(device: Device, id: string, projectId: string, text: string) {
  await device.bridge.raw("save_document_blob", {
    assetId: id,
    projectId,
    linkedId: id,
    name: "Plan.txt",
    mimeType: "text/plain",
    data: Array.from(new TextEncoder().encode(text)),
  });
}

async function seedWorkspace(device: Device) {
  on(device);
  await sql("INSERT INTO projects (id, name, description) VALUES ('project-p', 'Harbour', 'About the harbour')");
  await sql("INSERT INTO notes (id, title, content, project_id) VALUES ('note-1', 'Plan', 'first words', 'project-p')");
  await sql(
    "INSERT INTO documents (id, project_id, name, file_path, mime_type, kind) VALUES ('doc-1', 'project-p', 'Plan.txt', 'tavorin-files://document/doc-1', 'text/plain', 'txt')",
  );
  await saveDocument(device, "doc-1", "project-p", "document bytes of A");
  await sql(
    "INSERT INTO workspace_settings (key, value) VALUES ('openai_api_key', 'sk-secret'), ('keyboard-layout', 'dvorak')",
  );
  await sql("INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('product-tour-state', $1)", [tourOnA]);
  await sql(profileInsert, [75, '{"projects":1,"documents":1}']);
}

const profileInsert =
  "INSERT INTO progression_profiles (id, scope, scope_id, current_xp, lifetime_xp, legacy_stats) VALUES ('progression-profile:user:workspace-user', 'user', 'workspace-user', $1, $1, $2)";

const tourOnA = JSON.stringify({ version: 1, status: "completed", completedAt: "2030-01-01T08:00:00.000Z" });
const tourOnB = JSON.stringify({ version: 1, status: "skipped", skippedAt: "2030-01-02T09:00:00.000Z" });

const commits = async () =>
  ((await service.control("GET", "log")).requests as { target: string; body: string }[])
    .filter((entry) => entry.target === "/v1/velomar/sync/commit")
    .map((entry) => JSON.parse(entry.body));

const skip = !hasSecretService();

describe.skipIf(skip)("sync between two devices", () => {
  let a: Device;
  let b: Device;
  beforeAll(async () => {
    service = await startFakeHostedService();
    [a, b] = await Promise.all([startDevice(), startDevice()]);
    await seedWorkspace(a);
    for (const device of [a, b]) {
      on(device);
      expect((await registerSyncDevice()).status).toBe("success");
    }
  }, 120_000);
  afterAll(async () => {
    for (const device of devices.splice(0)) {
      await device.bridge.stop();
      device.keyring.stop();
    }
    await service?.close();
  });
  beforeEach(() => service.control("POST", "log/clear", {}));

  it("uploads on one device and restores on the other, then finds nothing new", async () => {
    on(a);
    const uploaded = await uploadWorkspaceSnapshot(passphrase);
    expect(uploaded.message).toBe("Encrypted workspace snapshot uploaded.");
    let total = 0;
    for (const table of snapshotTables) total += (await rows(`SELECT * FROM ${table}`)).length;
    // Left out: the API key, this device's two sync ids and its product tour.
    expect(uploaded.session.recordCount).toBe(total - 4);
    const [first] = await commits();
    expect(first.expectedHeadVersionId).toBeNull();

    on(b);
    await sql("INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('product-tour-state', $1)", [tourOnB]);
    // Momentum's start-up on the fresh device has already written an empty profile.
    await sql(profileInsert, [0, '{"projects":0,"documents":0}']);
    const downloaded = await downloadWorkspaceSnapshot(passphrase);
    expect(downloaded.message).toBe("Encrypted workspace snapshot downloaded and restored.");
    expect(await rows("SELECT name FROM projects")).toEqual([{ name: "Harbour" }]);
    expect(await documentBytes(b, "doc-1")).toBe("document bytes of A");
    expect(await rows("SELECT value FROM workspace_settings WHERE key = 'keyboard-layout'")).toEqual([
      { value: "dvorak" },
    ]);
    expect(await rows("SELECT key FROM workspace_settings WHERE key = 'openai_api_key'")).toEqual([]);
    // The device's own binding stays its own.
    const own = await rows("SELECT key, value FROM workspace_settings WHERE key LIKE 'sync.%' ORDER BY key");
    expect(own.map((row) => row.key)).toEqual(["sync.device_id", "sync.kdf_params", "sync.workspace_id"]);
    on(a);
    const aDevice = await rows("SELECT value FROM workspace_settings WHERE key = 'sync.device_id'");
    on(b);
    expect(own[0]!.value).not.toBe(aDevice[0]!.value);
    // Each device stands where it stands in the tour; the other's differing row is no conflict.
    expect(await rows("SELECT value FROM workspace_settings WHERE key = 'product-tour-state'")).toEqual([
      { value: tourOnB },
    ]);
    expect(downloaded.conflicts).toEqual([]);
    expect(await rows("SELECT lifetime_xp FROM progression_profiles")).toEqual([{ lifetime_xp: 75 }]);

    const before = (await rows("SELECT count(*) AS n FROM notes"))[0];
    const again = await downloadWorkspaceSnapshot(passphrase);
    expect(again.conflicts).toEqual([]);
    expect(again.session.conflictCount).toBe(0);
    expect((await rows("SELECT count(*) AS n FROM notes"))[0]).toEqual(before);
    expect(await rows("SELECT id FROM sync_conflicts")).toEqual([]);

    on(a);
    const params = (await rows("SELECT value FROM workspace_settings WHERE key = 'sync.kdf_params'"))[0]!.value;
    expect((await uploadWorkspaceSnapshot(passphrase)).status).toBe("success");
    expect((await rows("SELECT value FROM workspace_settings WHERE key = 'sync.kdf_params'"))[0]!.value).toBe(params);
    const [, second] = await commits().then((list) => [first, list.at(-1)]);
    const workspace = await service.control("GET", `sync?email=${encodeURIComponent(email)}`);
    expect(second.expectedHeadVersionId).toBe(workspace.entries[0].versionId);
    expect(second.pathHmac).toBe(first.pathHmac);
    expect(await rows("SELECT checksum FROM sync_object_versions ORDER BY committed_at")).toHaveLength(2);
  }, 120_000);

  it("keeps local edits made on both sides and stores the remote ones beside them", async () => {
    on(b);
    await sql("UPDATE notes SET content = 'edited on B' WHERE id = 'note-1'");
    await saveDocument(b, "doc-1", "project-p", "document bytes of B");
    await sql(
      "INSERT INTO meeting_note_sessions (id, project_id, title) VALUES ('meeting-1', 'project-p', 'Kick-off')",
    );
    await sql(
      "INSERT INTO meeting_note_transcripts (session_id, refined_transcript) VALUES ('meeting-1', 'B heard this')",
    );
    on(a);
    await sql("UPDATE notes SET content = 'edited on A' WHERE id = 'note-1'");
    await sql("UPDATE documents SET extracted_text = 'A text' WHERE id = 'doc-1'");
    await saveDocument(a, "doc-1", "project-p", "document bytes of A, edited");
    await sql(
      "INSERT INTO meeting_note_sessions (id, project_id, title) VALUES ('meeting-1', 'project-p', 'Kick-off')",
    );
    await sql(
      "INSERT INTO meeting_note_transcripts (session_id, refined_transcript) VALUES ('meeting-1', 'A heard that')",
    );
    expect((await uploadWorkspaceSnapshot(passphrase)).status).toBe("success");

    on(b);
    const result = await downloadWorkspaceSnapshot(passphrase);
    expect(result.status).toBe("success");
    const kinds = result.conflicts!.map((conflict) => conflict.entityType).sort();
    expect(kinds).toEqual(["documents", "meeting_note_transcripts", "notes"]);
    const notes = await rows("SELECT id, content FROM notes ORDER BY id");
    expect(notes[0]).toEqual({ id: "note-1", content: "edited on B" });
    expect(notes).toHaveLength(2);
    expect(notes[1]!.id).toMatch(/^note-1__sync-conflict-[0-9a-f-]{36}$/);
    expect(notes[1]!.content).toBe("edited on A");
    expect(await documentBytes(b, "doc-1")).toBe("document bytes of B");
    const copy = (await rows("SELECT id FROM documents WHERE id LIKE 'doc-1__%'"))[0]!.id as string;
    expect(await documentBytes(b, copy)).toBe("document bytes of A, edited");
    expect(await rows("SELECT refined_transcript FROM meeting_note_transcripts")).toEqual([
      { refined_transcript: "B heard this" },
    ]);
    const stored = await rows(
      "SELECT session_id, entity_type, metadata FROM sync_conflicts WHERE entity_type = 'meeting_note_transcripts'",
    );
    expect(stored[0]!.session_id).toBe(result.session.id);
    expect(JSON.parse(String(stored[0]!.metadata)).remote.refined_transcript).toBe("A heard that");
    expect(result.session.conflictCount).toBe(3);
  }, 120_000);

  it("writes only the columns the local table has, by their own names", async () => {
    on(b);
    const snapshot = {
      schemaVersion: 2,
      exportedAt: new Date().toISOString(),
      documentBlobs: [],
      recordingBlobs: [],
      tables: {
        notes: [
          {
            id: "note-hostile",
            title: "Hostile",
            content: "kept",
            project_id: "project-p",
            'x"; DROP TABLE notes; --': "boom",
          },
        ],
        workspace_settings: [
          { key: "sync.device_id", value: "someone else" },
          { key: " product-tour-state ", value: tourOnA },
        ],
      },
    } as unknown as RestorableSnapshot;
    // A snapshot of an older version may carry another device's tour; it is never written here.
    await sql("DELETE FROM workspace_settings WHERE key = 'product-tour-state'");
    const session = "sync-session-hostile";
    await sql(
      "INSERT INTO sync_sessions (id, direction, status, started_at) VALUES ($1, 'download', 'success', '2030-01-01')",
      [session],
    );
    const merged = await restoreWorkspaceSnapshot(snapshot, session);
    expect(merged.recordCount).toBe(1);
    expect(await rows("SELECT content FROM notes WHERE id = 'note-hostile'")).toEqual([{ content: "kept" }]);
    expect((await rows("SELECT value FROM workspace_settings WHERE key = 'sync.device_id'"))[0]!.value).not.toBe(
      "someone else",
    );
    expect(await rows("SELECT key FROM workspace_settings WHERE trim(key) = 'product-tour-state'")).toEqual([]);
  });

  it("refuses bytes that do not match the manifest or an envelope of another format", async () => {
    on(a);
    const registration = Object.fromEntries(
      (await rows("SELECT key, value FROM workspace_settings WHERE key LIKE 'sync.%_id'")).map((row) => [
        row.key,
        row.value,
      ]),
    );
    const envelope = Buffer.from(
      JSON.stringify({
        encrypted: { ciphertext: "AAAA", nonce: "AAAA" },
        params: { salt: "c2FsdHNhbHRzYWx0c2FsdA==", memKib: 64, iterations: 1, parallelism: 1 },
        schemaVersion: 3,
      }),
    );
    const contentHash = createHash("sha256").update(envelope).digest("hex");
    const workspaceId = registration["sync.workspace_id"];
    const presigned = (await a.bridge.raw("sync_presign_upload", {
      body: { workspaceId, contentHash, sizeBytes: envelope.length },
    })) as { url: string };
    expect((await fetch(presigned.url, { method: "PUT", body: envelope })).status).toBe(200);
    const head = (await service.control("GET", `sync?email=${encodeURIComponent(email)}`)).entries.at(-1);
    await a.bridge.raw("sync_commit", {
      body: {
        workspaceId,
        deviceId: registration["sync.device_id"],
        pathHmac: head.pathHmac,
        expectedHeadVersionId: head.versionId,
        op: "upsert",
        contentHash,
        encryptedMeta: "m",
        metaNonce: "n",
      },
    });

    on(b);
    const decryptsBefore = b.bridge.callsOf("sync_crypto_decrypt").length;
    const refused = await downloadWorkspaceSnapshot(passphrase);
    expect(refused.status).toBe("error");
    expect(refused.session.errorMessage).toBe(unsupportedSchema);

    b.bridge.override("sync_manifest", async (args) => {
      const answer = (await b.bridge.raw("sync_manifest", args)) as { entries: { contentHash: string }[] };
      return { entries: answer.entries.map((entry) => ({ ...entry, contentHash: "0".repeat(64) })) };
    });
    b.bridge.override("sync_presign_download", (args) =>
      b.bridge.raw("sync_presign_download", { body: { ...(args.body as object), contentHash } }),
    );
    try {
      const mismatch = await downloadWorkspaceSnapshot(passphrase);
      expect(mismatch.session.errorMessage).toBe(checksumMismatch);
      expect(mismatch.message).toBe(checksumMismatch);
    } finally {
      b.bridge.clearOverride("sync_manifest");
      b.bridge.clearOverride("sync_presign_download");
    }
    expect(b.bridge.callsOf("sync_crypto_decrypt")).toHaveLength(decryptsBefore);
  }, 120_000);

  it("records a failed transfer and commits nothing", async () => {
    on(a);
    await service.control("POST", "storage/next", { method: "PUT", status: 403 });
    const refused = await uploadWorkspaceSnapshot(passphrase);
    expect(refused.status).toBe("error");
    expect(refused.session.errorMessage).toBe("Sync storage refused the upload with 403.");

    a.bridge.override("sync_presign_upload", () => ({ objectKey: "objects/x" }));
    const noAddress = await uploadWorkspaceSnapshot(passphrase);
    a.bridge.clearOverride("sync_presign_upload");
    expect(noAddress.session.errorMessage).toBe("Sync upload URL was not returned.");

    const tooLarge = await uploadWorkspaceSnapshot(passphrase, { textLimit: 2000 });
    expect(tooLarge.session.errorMessage).toBe(snapshotTooLarge);
    expect(await commits()).toEqual([]);
    const history = await rows("SELECT direction, status, message FROM sync_sessions ORDER BY started_at DESC LIMIT 3");
    expect(history).toEqual(
      Array(3).fill({
        direction: "upload",
        status: "error",
        message: "Could not upload encrypted workspace snapshot.",
      }),
    );
  }, 120_000);

  it("restores the newest of more commits than one manifest page holds", async () => {
    await service.control("POST", "sync/repeat", { email, count: 598 });
    on(a);
    await sql("UPDATE projects SET name = 'Harbour, newest' WHERE id = 'project-p'");
    expect((await uploadWorkspaceSnapshot(passphrase)).status).toBe("success");
    expect((await service.control("GET", `sync?email=${encodeURIComponent(email)}`)).entries.length).toBeGreaterThan(
      600,
    );
    on(b);
    await sql("UPDATE projects SET name = 'Harbour, newest' WHERE id = 'project-p'");
    const result = await downloadWorkspaceSnapshot(passphrase);
    expect(result.status).toBe("success");
    expect(await rows("SELECT id FROM projects WHERE id LIKE 'project-p__%'")).toEqual([]);
  }, 120_000);

  // The stored object is the published format: Argon2id (here the argon2
  // tool), then AES-256-GCM with the tag after the ciphertext.
  it("leaves an object that a script of its own can decrypt", async () => {
    on(a);
    const salt = Buffer.from("tavorin-sync-salt").toString("base64");
    await sql("INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('sync.kdf_params', $1)", [
      JSON.stringify({ salt, memKib: 65536, iterations: 3, parallelism: 1 }),
    ]);
    const uploaded = await uploadWorkspaceSnapshot(passphrase);
    expect(uploaded.status).toBe("success");
    const workspace = await service.control("GET", `sync?email=${encodeURIComponent(email)}`);
    const envelope = JSON.parse(Buffer.from(workspace.objects[uploaded.session.checksum!], "base64").toString("utf8"));
    expect(Object.keys(envelope)).toEqual(["encrypted", "params", "schemaVersion"]);
    expect(envelope.params).toEqual({ salt, memKib: 65536, iterations: 3, parallelism: 1 });
    const key = Buffer.from(
      execFileSync("argon2", ["tavorin-sync-salt", "-id", "-t", "3", "-k", "65536", "-p", "1", "-l", "32", "-r"], {
        input: passphrase,
        encoding: "utf8",
      }).trim(),
      "hex",
    );
    const sealed = Buffer.from(envelope.encrypted.ciphertext, "base64");
    const decipher = createDecipheriv("aes-256-gcm", key, Buffer.from(envelope.encrypted.nonce, "base64"));
    decipher.setAuthTag(sealed.subarray(sealed.length - 16));
    const plaintext = Buffer.concat([
      decipher.update(sealed.subarray(0, sealed.length - 16)),
      decipher.final(),
    ]).toString("utf8");
    const snapshot = JSON.parse(plaintext);
    expect(Object.keys(snapshot)).toEqual(["schemaVersion", "exportedAt", "tables", "documentBlobs", "recordingBlobs"]);
    expect(snapshot.tables.projects[0].name).toBe("Harbour, newest");
    expect(Buffer.from(snapshot.documentBlobs[0].base64, "base64").toString()).toBe("document bytes of A, edited");
  }, 120_000);
});

describe("the snapshot's settings", () => {
  it.each([
    ["openai_api_key", false],
    ["OpenAI-API-Key", false],
    ["apikey", false],
    ["githubToken", false],
    ["smtp_password", false],
    ["credentials.cache", false],
    [" My Secret ", false],
    ["sync.workspace_id", false],
    ["sync.device_id", false],
    ["product-tour-state", false],
    [" product-tour-state ", false],
    ["navigation-pane-settings", true],
    ["home-page-settings", true],
    ["sync.kdf_params", true],
    ["assistant-settings", true],
    ["keyboard-layout", true],
    ["api-the-key", true],
  ] as [string, boolean][])("%s travels: %s", (key, travels) => {
    expect(isSnapshotSetting(key)).toBe(travels);
  });
});
