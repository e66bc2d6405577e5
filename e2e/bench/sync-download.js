// Benchmark (not a test): "Download latest" on the Sync page of the real window
// for a workspace of 10,000 notes and 100 MB of documents uploaded just before
// from the same device, timed from the click until the success row of the
// history shows. Reference measured in the same run: one decrypt of the same
// envelope alone (`sync_crypto_decrypt`, its plaintext answered to the page as
// one text). Also printed: the longest stall of the window's main loop during
// the download and during the reference (the slowest answer to an inline
// command asked every 50 ms). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/sync-download.js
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
const resultText = () =>
  driver.executeScript("return document.querySelector('[data-testid=sync-result]')?.innerText ?? ''");

// The main loop's stalls: an inline command asked every 50 ms, its slowest answer kept.
const watchStalls = () =>
  driver.executeScript(`
  window.__stall = { max: 0, running: true };
  (async () => {
    while (window.__stall.running) {
      const start = performance.now();
      await window.__TAVORIN_IPC__.invoke("sync_crypto_create_kdf_params", {});
      window.__stall.max = Math.max(window.__stall.max, performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  })();`);
const longestStall = () => driver.executeScript("window.__stall.running = false; return window.__stall.max");

async function runAction(label, expected) {
  const before = await resultText();
  const started = Date.now();
  await click(driver, byButton(label));
  await waitUntil(async () => !["", before].includes(await resultText()), 600000, 100);
  const elapsed = Date.now() - started;
  const outcome = await resultText();
  if (outcome !== expected) throw new Error(outcome);
  return elapsed;
}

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

  await driver.get("app://localhost/sync");
  await waitFor(driver, byText("Keep your workspaces aligned with Sync"), 20000);
  await click(driver, byButton("Register device"), 30000);
  await waitFor(driver, byText("This device is registered for Sync."), 30000);
  await (await waitFor(driver, By.id("sync-passphrase"))).sendKeys("bench passphrase");
  await runAction("Upload snapshot", "Encrypted workspace snapshot uploaded.");
  const uploads = await invoke("workspace_db_select", {
    query: "SELECT checksum, bytes FROM sync_sessions WHERE direction = 'upload' AND status = 'success'",
    bindValues: [],
  });
  const { checksum: contentHash, bytes: envelopeBytes } = uploads.value[0];

  await watchStalls();
  const downloadMs = await runAction("Download latest", "Encrypted workspace snapshot downloaded and restored.");
  const stallMs = await longestStall();

  // The reference: the same envelope fetched and parsed untimed, then decrypted once.
  await page(
    `
    const ipc = window.__TAVORIN_IPC__;
    const setting = async (key) => (await ipc.invoke("workspace_db_select", { query: "SELECT value FROM workspace_settings WHERE key = $1", bindValues: [key] }))[0].value;
    const presigned = await ipc.invoke("sync_presign_download", { body: { workspaceId: await setting("sync.workspace_id"),
      deviceId: await setting("sync.device_id"), contentHash: arguments[0] } });
    window.__envelope = JSON.parse(new TextDecoder().decode(await (await fetch(presigned.url)).arrayBuffer()));
    return "ok";`,
    contentHash,
  );
  await watchStalls();
  const reference = await page(`
    const envelope = window.__envelope;
    const start = performance.now();
    const opened = await window.__TAVORIN_IPC__.invoke("sync_crypto_decrypt", { request: { passphrase: "bench passphrase",
      encrypted: envelope.encrypted, params: envelope.params } });
    const decryptMs = performance.now() - start;
    delete window.__envelope;
    return { decryptMs, plaintextBytes: opened.plaintext.length };`);
  const referenceStallMs = await longestStall();
  if (reference.error) throw new Error(reference.error);

  const mb = (envelopeBytes / 1024 / 1024).toFixed(1);
  console.log(
    `Download latest (${notes} notes, ${documents} x ${documentBytes / 1024 / 1024} MB documents, envelope ${mb} MB): ${downloadMs} ms`,
  );
  console.log(
    `  reference, one decrypt of the same envelope (${(reference.plaintextBytes / 1024 / 1024).toFixed(1)} MB plaintext): ${Math.round(reference.decryptMs)} ms`,
  );
  console.log(`  ratio: ${(downloadMs / reference.decryptMs).toFixed(2)}x`);
  console.log(`  longest main-loop stall during the download: ${Math.round(stallMs)} ms`);
  console.log(`  longest main-loop stall during the reference decrypt: ${Math.round(referenceStallMs)} ms`);
} finally {
  await app.close();
  keyring.stop();
  await service.close();
}
