// Signing in in the real window against the fake hosted service, with a
// private keyring and a test browser: a script that is the https handler of
// the home's own mimeapps.list. It fetches the fake's sign-in page with the
// test authority and either follows the redirect to the loopback address,
// keeping the page it ends on, or reads the tavorin: link off the page and
// launches the app a second time with it, as the desktop would. Screenshots
// show the footer and the rail signed in and signed out.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { after, before, beforeEach, describe, it } from "node:test";
import { By, until } from "selenium-webdriver";
import { startFakeHostedService } from "../testing/node/fake-hosted-service.js";
import { appBinary, launchIntoApp, privateHome } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";
import {
  byButton,
  byHeading,
  byText,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";

// The footer's label: the e-mail while signed in, else "Local Workspace".
const footerLabel = (driver) =>
  driver.executeScript(`
    const region = document.querySelector("[role=region][aria-label='Account'], [role=region][aria-label='Local workspace']");
    return region ? region.querySelector("button[aria-haspopup=menu]").innerText.trim() : null;`);

const toastTitles = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll('[role=status]')].map((node) => node.innerText.trim()).filter(Boolean)",
  );

// A home whose default browser is the test browser; `road` is read on each
// visit, so one journey can use both roads.
function homeWithTestBrowser(service) {
  const home = privateHome();
  const dir = home.root;
  const browser = path.join(dir, "test-browser");
  writeFileSync(
    browser,
    `#!/bin/sh
printf '%s\\n' "$1" >> '${dir}/opened.txt'
road=$(cat '${dir}/road' 2>/dev/null || echo redirect)
if [ "$road" = link ]; then
  link=$(curl -sS --max-time 20 --cacert '${service.caBundle}' "$1" | sed -n 's/.*href="\\(tavorin:[^"]*\\)".*/\\1/p')
  printf '%s\\n' "$link" >> '${dir}/links.txt'
  exec '${appBinary}' "$link"
fi
curl -sS -L --max-time 20 --cacert '${service.caBundle}' -o '${dir}/last-page.html' "$1"
`,
  );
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
  return {
    home,
    useRoad: (road) => writeFileSync(path.join(dir, "road"), road),
    opened: () =>
      existsSync(path.join(dir, "opened.txt"))
        ? readFileSync(path.join(dir, "opened.txt"), "utf8").trim().split("\n")
        : [],
    lastPage: () =>
      existsSync(path.join(dir, "last-page.html")) ? readFileSync(path.join(dir, "last-page.html"), "utf8") : "",
    links: () =>
      existsSync(path.join(dir, "links.txt")) ? readFileSync(path.join(dir, "links.txt"), "utf8").trim() : "",
  };
}

// The rail has taken the pane's place once the navigation pane is narrow.
async function collapseToRail(driver) {
  await click(driver, byButton("Collapse sidebar"));
  await waitFor(driver, byButton("Account menu"));
  await waitUntil(
    async () =>
      (await driver.executeScript("return document.querySelector('aside').getBoundingClientRect().width")) < 100,
    10000,
  );
}

// The form's fields are disabled while the status loads.
async function enabledField(driver, css) {
  const field = await waitFor(driver, By.css(css), 20000);
  await driver.wait(until.elementIsEnabled(field), 20000);
  return field;
}

async function openAccountPage(driver) {
  await driver.get("app://localhost/account");
  await waitFor(driver, byHeading("Account"), 20000);
}

describe("signing in", () => {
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

  // Each journey starts signed out, whatever the one before it left.
  beforeEach(() => {
    for (const key of ["tavorin.refresh_token", "tavorin.user_email", "tavorin.user_name", "tavorin.user_avatar_url"])
      keyring.remove(key);
  });

  const envFor = () => ({
    ...keyring.env,
    TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
    TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
    TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
  });

  it(
    "signs in in the browser, stays signed in after a relaunch, expires, and signs out",
    { timeout: 300000 },
    async () => {
      await service.control("POST", "sign-in-as", { email: "bea@example.com", name: "Bea Browser" });
      await service.control("POST", "sign-in-mode", { mode: "redirect" });
      const testBrowser = homeWithTestBrowser(service);
      const { home } = testBrowser;
      let app = await launchIntoApp({ home, extraEnv: envFor() });
      try {
        const { driver } = app;
        const window = await findWindow("^Tavorin$");
        spawnSync("xdotool", ["windowsize", window, "1400", "900"]);
        assert.equal(await footerLabel(driver), "Local Workspace");
        screenshotWindow(window, path.join(shots, "tavorin-footer-signed-out.png"));

        // The sidebar's Account entry opens the page with its sign-in card.
        await click(driver, By.css("[role=region][aria-label='Local workspace'] button[aria-haspopup=menu]"));
        await click(driver, By.xpath("//button[@role='menuitem'][normalize-space()='Account']"));
        await waitFor(driver, By.xpath("//h2[normalize-space()='Sign in to Tavorin']"), 20000);
        screenshotWindow(window, path.join(shots, "tavorin-account-sign-in-card.png"));

        await click(driver, byButton("Continue with Google"));
        await waitUntil(async () => (await footerLabel(driver)) === "bea@example.com", 60000);
        assert.match(
          testBrowser.opened()[0],
          new RegExp(`^${service.webBase}auth/login/google\\?desktop=true&code_challenge=`),
        );
        assert.match(testBrowser.lastPage(), /<title>Sign-in complete · Tavorin<\/title>/);
        await waitFor(driver, byText("Signed in as bea@example.com."), 10000);
        await waitFor(driver, By.xpath("//nav[@aria-label='Account sections']"));
        assert.ok(keyring.lookup("tavorin.refresh_token"), "the refresh token is in the keyring");
        assert.equal(keyring.lookup("tavorin.user_email"), "bea@example.com");
        screenshotWindow(window, path.join(shots, "tavorin-footer-signed-in.png"));
        await collapseToRail(driver);
        screenshotWindow(window, path.join(shots, "tavorin-rail-signed-in.png"));
        await click(driver, byButton("Expand sidebar"));
      } finally {
        await app.close();
      }

      app = await launchIntoApp({ home, extraEnv: envFor() });
      try {
        const { driver } = app;
        await waitUntil(async () => (await footerLabel(driver)) === "bea@example.com", 30000);
        await openAccountPage(driver);
        await waitFor(driver, By.xpath("//nav[@aria-label='Account sections']"), 20000);

        // The service refuses the session: the next hosted call finds out.
        const tokens = (await service.control("GET", "refresh-tokens")).tokens.filter(
          (entry) => entry.state === "live",
        );
        for (const entry of tokens)
          await service.control("POST", "refresh-tokens", { refreshToken: entry.token, state: "revoked" });
        await service.control("POST", "access-tokens/expire");
        const usage = await app.invoke("velomar_usage_get");
        assert.equal(usage.ok, false);
        await waitFor(driver, byText("Session expired"), 10000);
        await waitFor(driver, byText("Sign in again to continue using Tavorin Velomar."));
        await waitUntil(async () => (await footerLabel(driver)) === "Local Workspace", 10000);
        const emailField = await enabledField(driver, "input[type=email]");
        assert.equal(await emailField.getAttribute("value"), "bea@example.com", "the expired account is still named");
        await waitFor(
          driver,
          By.xpath("//p[normalize-space()='Your session for bea@example.com expired. Sign in again to continue.']"),
        );
        const window = await findWindow("^Tavorin$");
        screenshotWindow(window, path.join(shots, "tavorin-session-expired.png"));

        // Signed in again, then out: every screen goes back to the local workspace.
        await click(driver, byButton("Continue with Google"));
        await waitUntil(async () => (await footerLabel(driver)) === "bea@example.com", 60000);
        // The success toast lies over the header's profile button until it goes.
        await waitUntil(async () => (await toastTitles(driver)).length === 0, 20000);
        await click(driver, byButton("Profile"));
        await click(driver, By.xpath("//button[@role='menuitem'][normalize-space()='Sign out']"));
        await waitUntil(async () => (await footerLabel(driver)) === "Local Workspace", 20000);
        await waitFor(driver, By.xpath("//h2[normalize-space()='Sign in to Tavorin']"));
        assert.equal(keyring.lookup("tavorin.refresh_token"), null);
        await collapseToRail(driver);
        screenshotWindow(window, path.join(shots, "tavorin-rail-signed-out.png"));
      } finally {
        await app.close();
      }
    },
  );

  it("completes a waiting sign-in from a second launch with the tavorin: link", { timeout: 240000 }, async () => {
    await service.control("POST", "sign-in-as", { email: "lee@example.com" });
    await service.control("POST", "sign-in-mode", { mode: "link" });
    const testBrowser = homeWithTestBrowser(service);
    testBrowser.useRoad("link");
    const app = await launchIntoApp({ home: testBrowser.home, extraEnv: envFor() });
    try {
      const { driver } = app;
      await openAccountPage(driver);
      await click(driver, byButton("Continue with Google"));
      await waitFor(driver, byButton("Cancel sign-in"), 10000);
      await waitUntil(async () => (await footerLabel(driver)) === "lee@example.com", 60000);
      assert.match(testBrowser.links(), /^tavorin:\/\/callback\?code=/);
      assert.ok(keyring.lookup("tavorin.refresh_token"));
    } finally {
      await app.close();
      await service.control("POST", "sign-in-mode", { mode: "redirect" });
    }
  });

  it("signs in with a password on the account page after refusing a wrong one", { timeout: 240000 }, async () => {
    await service.control("POST", "accounts", { email: "pat@example.com", password: "correct horse" });
    const { home } = homeWithTestBrowser(service);
    const app = await launchIntoApp({ home, extraEnv: envFor() });
    try {
      const { driver } = app;
      await openAccountPage(driver);
      const email = await enabledField(driver, "input[type=email]");
      const password = await enabledField(driver, "input[type=password]");
      await email.sendKeys("  Pat@Example.com ");
      await password.sendKeys("wrong horse");
      await click(driver, By.xpath("//button[@type='submit'][normalize-space()='Sign in']"));
      await waitFor(driver, By.xpath("//*[@role='alert'][normalize-space()='Email or password is incorrect.']"), 20000);
      assert.equal(await footerLabel(driver), "Local Workspace");
      const window = await findWindow("^Tavorin$");
      screenshotWindow(window, path.join(shots, "tavorin-sign-in-refused.png"));

      await driver.wait(until.elementIsEnabled(password), 20000);
      await password.clear();
      await password.sendKeys("correct horse");
      await click(driver, By.xpath("//button[@type='submit'][normalize-space()='Sign in']"));
      await waitUntil(async () => (await footerLabel(driver)) === "pat@example.com", 30000);
      const logins = (await service.control("GET", "log")).requests.filter(
        (entry) => entry.target === "/v1/auth/login",
      );
      assert.deepEqual(
        logins.map((entry) => JSON.parse(entry.body).email),
        ["pat@example.com", "pat@example.com"],
      );
      assert.deepEqual(
        logins.map((entry) => JSON.parse(entry.body).password),
        ["wrong horse", "correct horse"],
      );
      assert.ok((await toastTitles(driver)).some((text) => text.includes("Sign-in succeeded")));
      await app.invoke("auth_logout");
    } finally {
      await app.close();
    }
  });
});
