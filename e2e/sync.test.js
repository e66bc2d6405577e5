// Sync between two devices in the real window: two app data folders, each with
// its own keyring and a session of the same account, against the fake hosted
// service and its plain-HTTP object store. One device registers and uploads;
// the other registers, downloads and shows the first one's project and
// document; a local edit kept beside the remote row turns the status to
// "Issue" and raises the notifications' sync card. The panel is the account
// page's Sync section, reached from the account menu, the old "/sync" address
// and the sync card.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startFakeHostedService } from "../testing/node/fake-hosted-service.js";
import { launchIntoApp, privateHome } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";
import { byButton, byText, click, waitFor, waitUntil } from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const passphrase = "river stone lantern";
const email = "ann@example.com";

async function shot(driver, name) {
  writeFileSync(path.join(shots, name), Buffer.from(await driver.takeScreenshot(), "base64"));
}

const byStatus = (label) => By.css(`[role=img][aria-label="${label}"]`);
const result = (driver) =>
  driver.executeScript("return document.querySelector('[data-testid=sync-result]')?.innerText ?? ''");

const panelShown = (app) => waitFor(app.driver, byText("Keep your workspaces aligned with Sync"), 20000);
const sectionTitle = (driver) =>
  driver.executeScript("return document.getElementById('account-section-title')?.innerText ?? ''");
const latestLine = (driver) =>
  driver.executeScript("return document.querySelector('[data-testid=sync-latest]')?.innerText ?? ''");
const address = (driver) => driver.executeScript("return location.pathname + location.search");

// The account menu's Sync entry opens the account page's Sync section, even
// while the page shows another section.
async function openSyncFromMenu(app) {
  await click(app.driver, By.css("[data-tour-id=local-workspace] button"));
  await click(app.driver, By.xpath("//button[@role='menuitem'][.//span[normalize-space()='Sync']]"));
  await panelShown(app);
  assert.equal(await sectionTitle(app.driver), "Sync");
  assert.equal(await address(app.driver), "/account?section=sync");
}

const historyRows = (driver) => driver.executeScript("return document.querySelectorAll('[data-sync-session]').length");

// Each action ends with one more history row and its result shown.
async function runAction(app, label, expected) {
  const before = await historyRows(app.driver);
  await click(app.driver, byButton(label), 30000);
  await waitUntil(async () => (await historyRows(app.driver)) > before && (await result(app.driver)) !== "", 90000);
  assert.equal(await result(app.driver), expected);
}

// Scrolls the actions, their notices and the history into view for a screenshot.
const showActions = (app) =>
  app.driver.executeScript(
    "document.querySelector('[aria-label=\"Snapshot actions\"]').scrollIntoView({ block: 'start' })",
  );

async function typePassphrase(app) {
  const field = await waitFor(app.driver, By.id("sync-passphrase"));
  await app.driver.wait(async () => field.isEnabled(), 10000);
  await field.sendKeys(passphrase);
}

describe("sync between two devices", () => {
  let service;
  const keyrings = [];
  before(async () => {
    service = await startFakeHostedService();
  });
  after(async () => {
    for (const keyring of keyrings) keyring.stop();
    await service?.close();
  });

  async function device() {
    const keyring = await startPrivateKeyring();
    keyrings.push(keyring);
    const seeded = await service.control("POST", "sessions", { email });
    keyring.store("tavorin.refresh_token", seeded.refreshToken);
    keyring.store("tavorin.user_email", email);
    const home = privateHome();
    return {
      home,
      extraEnv: {
        ...keyring.env,
        TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
        TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
        TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
      },
    };
  }

  it("uploads on one device, restores on the other and keeps a conflicting copy", { timeout: 300000 }, async () => {
    const first = await device();
    const second = await device();

    let app = await launchIntoApp(first);
    try {
      const sql = async (query, bindValues = []) => {
        const done = await app.invoke("workspace_db_execute", { query, bindValues });
        assert.equal(done.ok, true, String(done.error));
      };
      await sql(
        "INSERT INTO projects (id, name, description) VALUES ('project-harbour', 'Harbour Launch', 'Opening the harbour')",
      );
      await sql(
        "INSERT INTO documents (id, project_id, name, file_path, mime_type, kind) VALUES ('doc-brief', 'project-harbour', 'Brief.txt', 'tavorin-files://document/doc-brief', 'text/plain', 'txt')",
      );
      const saved = await app.invoke("save_document_blob", {
        assetId: "doc-brief",
        projectId: "project-harbour",
        linkedId: "doc-brief",
        name: "Brief.txt",
        mimeType: "text/plain",
        data: Array.from(Buffer.from("The brief, written on the first device.")),
      });
      assert.equal(saved.ok, true, String(saved.error));

      // The account page lists Sync among its sections; the menu leads there from another one.
      await app.driver.get("app://localhost/account?section=progress");
      await waitFor(app.driver, byButton("Sync"), 20000);
      await waitUntil(async () => (await sectionTitle(app.driver)) === "Progress", 20000);
      await openSyncFromMenu(app);
      await waitFor(app.driver, byText("Encrypted workspace continuity across trusted devices."));
      // The panel's header is the section's one title.
      assert.equal(
        await app.driver.executeScript(
          "return [...document.querySelectorAll('h1, h2, h3')].filter((h) => h.innerText.trim() === 'Sync').length",
        ),
        1,
      );
      await waitFor(
        app.driver,
        byText(
          "Register this device first. Sync upload/download requires a device + workspace binding before snapshot actions can run.",
        ),
      );
      await shot(app.driver, "tavorin-sync-before-registration.png");
      await runAction(app, "Register device", "This device is registered for Sync.");
      await typePassphrase(app);
      await runAction(app, "Upload snapshot", "Encrypted workspace snapshot uploaded.");
      await waitFor(app.driver, byStatus("Sync: up to date"), 20000);
      await waitUntil(
        async () => /^Latest snapshot: .*\d.* from this device\.$/.test(await latestLine(app.driver)),
        20000,
      );
      await showActions(app);
      await shot(app.driver, "tavorin-sync-after-upload.png");
    } finally {
      await app.close();
    }

    app = await launchIntoApp(second);
    try {
      // The harness skips the product tour on each device at its own moment: the
      // two tour rows differ, and stay each device's own.
      const ownTour = await app.invoke("workspace_db_select", {
        query: "SELECT value FROM workspace_settings WHERE key = 'product-tour-state'",
        bindValues: [],
      });
      // The old address of the sync page leads to the account page's section.
      await app.driver.get("app://localhost/sync");
      await panelShown(app);
      await waitUntil(async () => (await address(app.driver)) === "/account?section=sync", 20000);
      assert.equal(await sectionTitle(app.driver), "Sync");
      await runAction(app, "Register device", "This device is registered for Sync.");
      await typePassphrase(app);
      await runAction(app, "Download latest", "Encrypted workspace snapshot downloaded and restored.");
      await waitUntil(
        async () => /^Latest snapshot: .*\d.* from another device\.$/.test(await latestLine(app.driver)),
        20000,
      );
      const conflicts = await app.invoke("workspace_db_select", {
        query: "SELECT entity_type FROM sync_conflicts",
        bindValues: [],
      });
      assert.deepEqual(conflicts.value, []);
      const tourAfter = await app.invoke("workspace_db_select", {
        query: "SELECT value FROM workspace_settings WHERE key = 'product-tour-state'",
        bindValues: [],
      });
      assert.deepEqual(tourAfter.value, ownTour.value);
      // The account menu reads the status in words.
      await click(app.driver, By.css("[data-tour-id=local-workspace] button"));
      await shot(app.driver, "tavorin-sync-menu.png");
      await waitFor(app.driver, byText("Up to date"), 20000);
      await app.driver.executeScript(
        "document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })); window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))",
      );
      await waitFor(app.driver, byText("Harbour Launch"), 20000);
      const bytes = await app.invoke("read_document_blob", { assetId: "doc-brief" });
      // Bytes reach WebDriver as an object of indexed numbers.
      assert.equal(Buffer.from(Object.values(bytes.value)).toString(), "The brief, written on the first device.");

      // An edit on this device differs from the snapshot: a download keeps it and stores the remote row beside it.
      const edited = await app.invoke("workspace_db_execute", {
        query: "UPDATE projects SET description = 'Edited on the second device' WHERE id = 'project-harbour'",
        bindValues: [],
      });
      assert.equal(edited.ok, true);
      await runAction(app, "Download latest", "Encrypted workspace snapshot downloaded and restored.");
      const projects = await app.invoke("workspace_db_select", {
        query: "SELECT id, description FROM projects ORDER BY id",
        bindValues: [],
      });
      assert.equal(projects.value.length, 2);
      assert.deepEqual(projects.value[0], { description: "Edited on the second device", id: "project-harbour" });
      assert.match(projects.value[1].id, /^project-harbour__sync-conflict-/);
      await waitFor(app.driver, byStatus("Sync: issue — open menu for details"), 20000);
      await showActions(app);
      await shot(app.driver, "tavorin-sync-after-conflict.png");
      // From another section, the notifications' sync card opens the Sync section again.
      await click(app.driver, byButton("Overview"));
      await waitUntil(async () => (await sectionTitle(app.driver)) === "Overview", 20000);
      assert.equal(await address(app.driver), "/account?section=overview");
      await click(app.driver, byButton("Open notifications panel"));
      await waitFor(app.driver, byText("Sync needs attention"), 20000);
      await click(app.driver, By.xpath("//button[contains(@aria-label, 'Sync needs attention')]"), 20000);
      await panelShown(app);
      await waitUntil(async () => (await sectionTitle(app.driver)) === "Sync", 20000);
      await shot(app.driver, "tavorin-sync-from-notification.png");
    } finally {
      await app.close();
    }
  });
});
