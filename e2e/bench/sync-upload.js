// Benchmark (not a test): "Upload snapshot" on the Sync page of the real window
// for a workspace of 10,000 notes and 100 MB of documents, timed from the click
// until the success row of the history shows. Reference measured in the same
// run: the raw encrypt-and-copy of a plaintext of the same size from the page
// (one key derivation and AES-256-GCM through `sync_crypto_encrypt`, then one
// PUT of the envelope to the same object store). Also printed: one key
// derivation alone, and the longest stall of the window's main loop during the
// upload (the slowest answer to an inline command asked every 50 ms). Run under
// Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/sync-upload.js
import { By } from "selenium-webdriver";
import { startFakeHostedService } from "../../testing/node/fake-hosted-service.js";
import { launchIntoApp, privateHome } from "../harness.js";
import { startPrivateKeyring } from "../private-keyring.js";
import { byButton, byText, click, waitFor, waitUntil } from "../window-tools.js";

const notes = 10_000;
const documents = 10;
const documentBytes = 10 * 1024 * 1024;

const service = await startFakeHostedService();
const keyring = await startPrivateKeyring();
const seeded = await service.control("POST", "sessions", { email: "bench@example.com" });
keyring.store("tavorin.refresh_token", seeded.refreshToken);
const app = await launchIntoApp({
  home: privateHome(),
  extraEnv: {
    ...keyring.env,
    TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
    TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
    TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
  },
});
const { driver, invoke } = app;
await driver.manage().setTimeouts({ script: 600000 });
const page = (script, ...args) =>
  driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
  (async () => { ${script} })().then(done, (error) => done({ error: String(error?.message ?? error) }));`,
    ...args,
  );

try {
  const made = await invoke("workspace_db_execute", {
    query: "INSERT INTO projects (id, name) VALUES ('bench', 'Bench')",
    bindValues: [],
  });
  if (!made.ok) throw new Error(String(made.error));
  const seededRows = await page(`
    const ipc = window.__TAVORIN_IPC__;
    const statements = [];
    for (let i = 0; i < ${notes}; i += 1)
      statements.push({ query: "INSERT INTO notes (id, title, content, project_id) VALUES ($1, $2, $3, 'bench')",
        bindValues: ["note-" + i, "Note " + i, "Harbour works status line ".repeat(8) + i] });
    for (let start = 0; start < statements.length; start += 1000) await ipc.invoke("workspace_db_execute_batch", { statements: statements.slice(start, start + 1000) });
    for (let d = 0; d < ${documents}; d += 1) {
      const bytes = new Uint8Array(${documentBytes});
      for (let i = 0; i < bytes.length; i += 1) bytes[i] = (i * 31 + d) & 255;
      await ipc.invoke("workspace_db_execute", { query: "INSERT INTO documents (id, project_id, name, file_path, mime_type, kind) VALUES ($1, 'bench', $2, $3, 'application/pdf', 'pdf')",
        bindValues: ["doc-" + d, "Survey " + d + ".pdf", "tavorin-files://document/doc-" + d] });
      await ipc.invoke("save_document_blob", { assetId: "doc-" + d, projectId: "bench", linkedId: "doc-" + d, name: "Survey " + d + ".pdf",
        mimeType: "application/pdf", data: bytes });
    }
    return "ok";`);
  if (seededRows !== "ok") throw new Error(JSON.stringify(seededRows));

  await driver.get("app://localhost/account?section=sync");
  await waitFor(driver, byText("Keep your workspaces aligned with Sync"), 20000);
  await click(driver, byButton("Register device"), 30000);
  await waitFor(driver, byText("This device is registered for Sync."), 30000);
  await (await waitFor(driver, By.id("sync-passphrase"))).sendKeys("bench passphrase");

  // The main loop's stalls: an inline command asked every 50 ms, its slowest answer kept.
  await driver.executeScript(`
    window.__stall = { max: 0, running: true };
    (async () => {
      while (window.__stall.running) {
        const start = performance.now();
        await window.__TAVORIN_IPC__.invoke("sync_crypto_create_kdf_params", {});
        window.__stall.max = Math.max(window.__stall.max, performance.now() - start);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    })();`);
  const started = Date.now();
  await click(driver, byButton("Upload snapshot"));
  await waitUntil(
    async () =>
      (await driver.executeScript("return document.querySelector('[data-testid=sync-result]')?.innerText ?? ''")) !==
      "",
    600000,
    100,
  );
  const uploadMs = Date.now() - started;
  const outcome = await driver.executeScript("return document.querySelector('[data-testid=sync-result]').innerText");
  const stallMs = await driver.executeScript("window.__stall.running = false; return window.__stall.max");
  if (outcome !== "Encrypted workspace snapshot uploaded.") throw new Error(outcome);
  const sessions = await invoke("workspace_db_select", {
    query: "SELECT bytes FROM sync_sessions WHERE direction = 'upload' AND status = 'success'",
    bindValues: [],
  });
  const envelopeBytes = sessions.value[0].bytes;

  // The reference: the same amount of plaintext sealed once and sent once.
  const reference = await page(
    `
    const ipc = window.__TAVORIN_IPC__;
    const params = await ipc.invoke("sync_crypto_create_kdf_params", {});
    const derive = performance.now();
    await ipc.invoke("sync_crypto_path_hmac", { request: { passphrase: "bench passphrase", params, path: "workspace/snapshot-v1" } });
    const deriveMs = performance.now() - derive;
    const plaintext = "A".repeat(Math.floor(arguments[0] * 3 / 4));
    const start = performance.now();
    const sealed = await ipc.invoke("sync_crypto_encrypt", { request: { passphrase: "bench passphrase", plaintext, params } });
    const body = new TextEncoder().encode(JSON.stringify({ encrypted: sealed.encrypted, params, schemaVersion: 2 }));
    const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", body)), (b) => b.toString(16).padStart(2, "0")).join("");
    const rows = await ipc.invoke("workspace_db_select", { query: "SELECT value FROM workspace_settings WHERE key = 'sync.workspace_id'", bindValues: [] });
    const presigned = await ipc.invoke("sync_presign_upload", { body: { workspaceId: rows[0].value, contentHash: digest, sizeBytes: body.length } });
    const response = await fetch(presigned.url, { method: "PUT", headers: { "content-type": "application/octet-stream", ...presigned.headers }, body });
    if (!response.ok) throw new Error("reference PUT " + response.status);
    return { deriveMs, copyMs: performance.now() - start };`,
    envelopeBytes,
  );
  if (reference.error) throw new Error(reference.error);

  const mb = (envelopeBytes / 1024 / 1024).toFixed(1);
  console.log(
    `Upload snapshot (${notes} notes, ${documents} x ${documentBytes / 1024 / 1024} MB documents, envelope ${mb} MB): ${uploadMs} ms`,
  );
  console.log(
    `  reference, one derivation + AES-256-GCM + one PUT of the same size: ${Math.round(reference.copyMs)} ms`,
  );
  console.log(`  ratio: ${(uploadMs / reference.copyMs).toFixed(2)}x (goal: within 4x)`);
  console.log(`  one key derivation: ${Math.round(reference.deriveMs)} ms`);
  console.log(`  longest main-loop stall during the upload: ${Math.round(stallMs)} ms`);
} finally {
  await app.close();
  keyring.stop();
  await service.close();
}
