// The signed-in account page's hosted sections in the real window against the
// fake hosted service: the overview's usage card, the Velomar bundle whose
// "Manage Services" reaches the test browser, and the Zevra, Tolvan and Marlux
// Engine sections with the fake's figures, in its strict usage shape and, after
// "Refresh usage", in its loose one. Screenshots show each section.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startFakeHostedService } from "../testing/node/fake-hosted-service.js";
import { launchIntoApp, privateHome } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";
import {
  byButton,
  byHeading,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";

// A home whose default browser only writes down the addresses it is given.
function homeWithRecordingBrowser() {
  const home = privateHome();
  const browser = path.join(home.root, "test-browser");
  const opened = path.join(home.root, "opened.txt");
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(browser, 0o755);
  mkdirSync(path.join(home.env.XDG_DATA_HOME, "applications"), { recursive: true });
  writeFileSync(
    path.join(home.env.XDG_DATA_HOME, "applications", "test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test Browser\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(
    path.join(home.env.XDG_CONFIG_HOME, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/https=test-browser.desktop\nx-scheme-handler/http=test-browser.desktop\n",
  );
  return { home, opened: () => (existsSync(opened) ? readFileSync(opened, "utf8").trim().split("\n") : []) };
}

// The text a labelled bar shows.
const meterText = (driver, label) =>
  driver.executeScript(
    `return [...document.querySelectorAll("[role=meter]")].filter((m) => m.getAttribute("aria-label") === arguments[0])
    .map((m) => m.getAttribute("aria-valuetext"))`,
    label,
  );

const pageText = (driver) =>
  driver.executeScript("return document.querySelector('main')?.innerText ?? document.body.innerText");

async function openSection(driver, label) {
  await click(
    driver,
    By.xpath(`//nav[@aria-label='Account sections']//button[normalize-space()=${JSON.stringify(label)}]`),
  );
  await waitFor(driver, By.xpath(`//h2[@id='account-section-title'][normalize-space()=${JSON.stringify(label)}]`));
}

async function waitForText(driver, text, timeoutMs = 20000) {
  await waitUntil(async () => (await pageText(driver)).includes(text), timeoutMs);
}

describe("the account page's hosted services", () => {
  let service;
  let keyring;
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
    service = await startFakeHostedService();
    keyring = await startPrivateKeyring();
  });
  after(async () => {
    keyring?.stop();
    await service?.close();
    await stopWindowManager?.();
  });

  it(
    "shows each service's usage and sessions, refreshes them and opens the web account",
    { timeout: 240000 },
    async () => {
      const seeded = await service.control("POST", "sessions", { email: "team.lead-ops@example.com" });
      keyring.store("tavorin.refresh_token", seeded.refreshToken);
      const browser = homeWithRecordingBrowser();
      const app = await launchIntoApp({
        home: browser.home,
        extraEnv: {
          ...keyring.env,
          TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
          TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
          TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
        },
      });
      try {
        const { driver } = app;
        const window = await findWindow("^Tavorin$");
        spawnSync("xdotool", ["windowsize", window, "1400", "1000"]);
        await driver.get("app://localhost/account");
        await waitFor(driver, byHeading("Account"), 20000);
        await waitFor(driver, By.xpath("//nav[@aria-label='Account sections']"), 30000);

        // The overview: the name the e-mail gives and the general usage answer,
        // whose strict "usage" holds what is left of each allowance.
        await waitForText(driver, "Team Lead Ops");
        await waitUntil(async () => (await meterText(driver, "Web search credits"))[0] === "12 / 100", 20000);
        assert.deepEqual(await meterText(driver, "Email sends"), ["3 / 20"]);
        assert.deepEqual(await meterText(driver, "Marlux requests"), ["120 / 500"]);
        assert.deepEqual(await meterText(driver, "Transcription credits"), ["41 / 300"]);
        assert.deepEqual(await meterText(driver, "Storage used"), ["1.0 MB / 1.00 GB"]);
        screenshotWindow(window, path.join(shots, "tavorin-account-overview-usage.png"));

        // The bundle: its snapshot, its service cards and the web account.
        await click(driver, byButton("Details"));
        await waitFor(driver, By.xpath("//h2[@id='account-section-title'][normalize-space()='Tavorin Velomar']"));
        await waitForText(driver, "All services available");
        await waitUntil(
          async () => (await meterText(driver, "Zevra search credits"))[0] === "88 of 100 remaining",
          20000,
        );
        assert.deepEqual(await meterText(driver, "Sync storage"), ["1.0 MB of 1.00 GB (0%)"]);
        assert.deepEqual(await meterText(driver, "Marlux requests"), ["380 of 500 remaining"]);
        assert.deepEqual(await meterText(driver, "Tolvan credits"), ["259 of 300 remaining"]);
        await click(driver, byButton("Refresh usage"));
        await waitForText(driver, "Velomar usage refreshed.");
        screenshotWindow(window, path.join(shots, "tavorin-account-velomar.png"));
        await click(driver, byButton("Manage Services"));
        await waitUntil(() => browser.opened().length === 1, 20000);
        // The site the core signs in with, not one fixed when the page was built.
        assert.deepEqual(browser.opened(), [`${service.webBase}login`]);

        await click(driver, byButton("View Zevra"));
        await waitFor(driver, By.xpath("//h2[@id='account-section-title'][normalize-space()='Zevra']"));
        await waitUntil(async () => (await meterText(driver, "Search credits"))[0] === "88 of 100 remaining", 20000);
        await waitForText(driver, "No Zevra sessions recorded yet.");
        screenshotWindow(window, path.join(shots, "tavorin-account-zevra.png"));

        await openSection(driver, "Tolvan");
        await waitUntil(
          async () => (await meterText(driver, "Credits this period"))[0] === "259 of 300 remaining",
          20000,
        );
        await waitForText(driver, "Lite (20 credits)");
        await waitForText(driver, "7 succeeded, 1 failed");
        screenshotWindow(window, path.join(shots, "tavorin-account-tolvan.png"));

        await openSection(driver, "Marlux Engine");
        await waitUntil(
          async () => (await meterText(driver, "Requests remaining"))[0] === "380 of 500 remaining",
          20000,
        );
        await waitForText(driver, "Fallback on");
        screenshotWindow(window, path.join(shots, "tavorin-account-marlux.png"));

        // The loose shapes, read after a refresh of each section.
        await service.control("POST", "usage-shape", { shape: "loose" });
        await click(driver, byButton("Refresh usage"));
        await waitForText(driver, "Marlux Engine usage refreshed.");
        await waitForText(driver, "openai - gpt-5.4-mini");
        assert.match(await pageText(driver), /813 ms \/ 2\.3%/);
        assert.match(await pageText(driver), /\$0\.5000/);

        await openSection(driver, "Tolvan");
        await click(driver, byButton("Refresh usage"));
        await waitForText(driver, "Tolvan usage refreshed.");
        await waitForText(driver, "Tolvan Lite · 31 min");
        assert.deepEqual(await meterText(driver, "Credits this period"), ["259 of 300 remaining"]);
        await waitForText(driver, "Advanced (21 credits)");
        screenshotWindow(window, path.join(shots, "tavorin-account-tolvan-loose.png"));

        await openSection(driver, "Zevra");
        await waitForText(driver, "marina permits");
        assert.deepEqual(await meterText(driver, "Search credits"), ["88 of 100 remaining"]);
        assert.deepEqual(await meterText(driver, "Email sends"), ["17 of 20 remaining"]);
        await click(driver, byButton("Emails"));
        await waitUntil(async () => !(await pageText(driver)).includes("marina permits"), 10000);
        await waitForText(driver, "Weekly summary");
        await waitForText(driver, "Email error");
        screenshotWindow(window, path.join(shots, "tavorin-account-zevra-loose.png"));

        await openSection(driver, "Account");
        await click(driver, byButton("Open account on web"));
        await waitUntil(() => browser.opened().length === 2, 20000);
        assert.equal(browser.opened()[1], `${service.webBase}login`);
      } finally {
        await app.close();
        await service.control("POST", "usage-shape", { shape: "strict" });
      }
    },
  );
});
