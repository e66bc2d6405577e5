// The insights hub's summary e-mail in the real window, signed in against the
// fake hosted service: the "Zevra Summary" card joins the Cards menu once the
// account is signed in, "Select projects" narrows the summary to one project,
// "Email settings" opens a draft addressed to the account's own e-mail, "Send
// now" reaches the service's send route, "Save schedule" books the next
// window, and showing the card again books that same window under the same
// request id instead of a second e-mail (screenshots of the dialog and card).
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startFakeHostedService } from "../testing/node/fake-hosted-service.js";
import { launchIntoApp } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";
import {
  byButton,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const account = "lead.ops@example.com";

async function sql(app, query, bindValues = []) {
  const answer = await app.invoke("workspace_db_execute", { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
}

const cardOptions = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll(\"select[aria-label='Cards'] option\")].map((option) => option.textContent)",
  );

// A card is chosen by its value, as the change a user's pick makes.
const chooseCard = (driver, value) =>
  driver.executeScript(
    `const select = document.querySelector("select[aria-label='Cards']");
   Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[0]);
   select.dispatchEvent(new Event("change", { bubbles: true }));`,
    value,
  );

const dialog = (title) => By.xpath(`//*[@role='dialog'][.//*[normalize-space()=${JSON.stringify(title)}]]`);
const inDialog = (title, xpath) =>
  By.xpath(`//*[@role='dialog'][.//*[normalize-space()=${JSON.stringify(title)}]]${xpath}`);
const card = (xpath) => By.xpath(`//section[@aria-label='Zevra']${xpath}`);
const fieldValue = (driver, label) =>
  driver.executeScript(
    `const label = [...document.querySelectorAll("[role=dialog] label")].find((node) => node.textContent.trim() === arguments[0]);
   return label ? document.getElementById(label.htmlFor)?.value ?? null : null;`,
    label,
  );

describe("the summary e-mail in the window", () => {
  let service;
  let keyring;
  let app;
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
    service = await startFakeHostedService();
    keyring = await startPrivateKeyring();
    const seeded = await service.control("POST", "sessions", { email: account });
    keyring.store("tavorin.refresh_token", seeded.refreshToken);
    app = await launchIntoApp({
      extraEnv: {
        ...keyring.env,
        TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
        TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
        TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
      },
    });
    const now = new Date().toISOString();
    for (const [id, name] of [
      ["p1", "Harbour"],
      ["p2", "Bridge"],
    ]) {
      await sql(
        app,
        "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ($1, $2, '', 'active', 'standard', $3, $3, '{}')",
        [id, name, now],
      );
    }
    await sql(
      app,
      "INSERT INTO tasks (id, project_id, title, description, status, priority, owner, sort_order, metadata) VALUES ('t1', 'p1', 'Pour the quay', '', 'in_progress', 'high', 'Ana', 0, '{}')",
    );
    await sql(
      app,
      "INSERT INTO tasks (id, project_id, title, description, status, priority, owner, sort_order, metadata) VALUES ('t2', 'p2', 'Paint the bridge', '', 'todo', 'low', '', 0, '{}')",
    );
  });
  after(async () => {
    await app?.close();
    keyring?.stop();
    await service?.close();
    await stopWindowManager?.();
  });

  it(
    "sends a summary now, books the next window and books it again under the same id",
    { timeout: 240000 },
    async () => {
      const { driver } = app;
      const window = await findWindow("^Tavorin$");
      await driver.get("app://localhost/insights");
      await waitFor(driver, By.xpath("//h1[starts-with(normalize-space(), 'Zivezed')]"), 30000);
      await waitUntil(async () => (await cardOptions(driver)).includes("Zevra Summary"), 30000);
      assert.equal((await cardOptions(driver)).length, 8);
      await chooseCard(driver, "zevra_summary");
      await waitFor(driver, card("//*[normalize-space()='2 of 2 projects']"), 20000);
      await waitFor(driver, card("//*[normalize-space()='Configure recurring summary emails']"));

      // One project only.
      await click(driver, card("//button[normalize-space()='Select projects']"));
      await waitFor(driver, dialog("Select projects"));
      await click(driver, inDialog("Select projects", "//label[normalize-space()='Bridge']/input"));
      await waitFor(driver, inDialog("Select projects", "//*[normalize-space()='1 of 2 selected']"));
      await click(driver, inDialog("Select projects", "//button[normalize-space()='Save selection']"));
      await waitFor(driver, card("//*[normalize-space()='1 of 2 projects']"), 20000);

      // The draft: the account's address, the project's name and no project headings.
      await click(driver, card("//button[normalize-space()='Email settings']"));
      await waitFor(driver, dialog("Zevra summary email"));
      await waitUntil(async () => (await fieldValue(driver, "Recipients")) === account, 20000);
      const subject = await fieldValue(driver, "Subject");
      assert.match(subject, /^Zevra · Harbour · [A-Z][a-z]{2} \d{1,2}, \d{4}$/);
      const body = await fieldValue(driver, "Body");
      assert.match(body, /^Summary: This weekly summary covers Harbour\. 0 tasks completed this week\./);
      assert.match(body, /### Recommendations\n- Prioritize: Pour the quay/);
      assert.doesNotMatch(body, /^## /m);
      await waitFor(
        driver,
        inDialog(
          "Zevra summary email",
          "//*[normalize-space()='Output: Professional · Standard (150–300 words) · weekly summary-focused · Hybrid']",
        ),
      );
      screenshotWindow(window, path.join(shots, "zevra-summary-dialog.png"));

      await click(driver, inDialog("Zevra summary email", "//button[normalize-space()='Send now']"));
      await waitFor(driver, inDialog("Zevra summary email", "//*[normalize-space()='Zevra summary sent.']"), 30000);
      const afterSend = await service.control("GET", "zevra-emails");
      assert.equal(afterSend.sent.length, 1);
      assert.deepEqual(afterSend.sent[0].to, [account]);
      assert.equal(afterSend.sent[0].subject, subject);
      assert.equal(afterSend.sent[0].body, body);
      assert.match(afterSend.sent[0].requestId, /^zevra:weekly_summary:internal_team:p1:\d{4}-\d\d-\d\dT/);

      // A weekly window at 09:00 of the next Monday or of today's weekday.
      await click(driver, inDialog("Zevra summary email", "//label[normalize-space()='Enable recurring sends']/input"));
      await click(driver, byButton("Save schedule"));
      await waitFor(
        driver,
        inDialog("Zevra summary email", "//*[starts-with(normalize-space(), 'Recurring schedule saved. Next send')]"),
        30000,
      );
      const booked = (await service.control("GET", "zevra-emails")).scheduled;
      assert.equal(booked.length, 1);
      const window1 = new Date(booked[0].scheduleAt);
      assert.equal(window1.getHours(), 9);
      assert.equal(window1.getMinutes(), 0);
      assert.ok(window1.getTime() > Date.now() && window1.getTime() - Date.now() <= 7 * 86_400_000);
      assert.equal(booked[0].requestId, `zevra:weekly_summary:internal_team:p1:${booked[0].scheduleAt}`);

      await click(driver, inDialog("Zevra summary email", "//button[@aria-label='Close']"));
      await waitUntil(async () => (await driver.findElements(dialog("Zevra summary email"))).length === 0, 10000);
      await waitFor(driver, card("//footer[starts-with(normalize-space(), 'Next send')]"), 10000);

      // Shown again, the card books that window once more under the same id.
      await service.control("POST", "log/clear");
      await chooseCard(driver, "momentum");
      await waitFor(driver, By.xpath("//section[@aria-label='Momentum']"), 20000);
      await chooseCard(driver, "zevra_summary");
      await waitFor(driver, card("//footer[starts-with(normalize-space(), 'Next send')]"), 20000);
      await waitUntil(
        async () =>
          (await service.control("GET", "log")).requests.some(
            (entry) => entry.target === "/v1/velomar/zevra/emails/schedule",
          ),
        30000,
      );
      const again = await service.control("GET", "zevra-emails");
      assert.equal(again.scheduled.length, 1);
      assert.equal(again.scheduled[0].requestId, booked[0].requestId);
      assert.equal(again.sent.length, 1);
      screenshotWindow(window, path.join(shots, "zevra-summary-card.png"));
    },
  );
});
