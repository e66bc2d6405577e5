// The account in the real window against the fake hosted service over HTTPS
// with its test authority: a session whose refresh token is in the keyring is
// signed in at start and again after a relaunch, the hosted services answer as
// that user, and sign-out revokes the live token, clears the keyring and tells
// the page.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startFakeHostedService } from "../testing/node/fake-hosted-service.js";
import { launchIntoApp, privateHome } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";

describe("the account", () => {
  let service;
  let keyring;
  before(async () => {
    service = await startFakeHostedService();
    keyring = await startPrivateKeyring();
  });
  after(async () => {
    keyring?.stop();
    await service?.close();
  });

  it("keeps a stored session across a relaunch, serves hosted requests as its user and signs out", { timeout: 180000 }, async () => {
    const seeded = await service.control("POST", "sessions", { email: "ann@example.com", name: "Ann", picture: "https://example.com/ann.png" });
    keyring.store("tavorin.refresh_token", seeded.refreshToken);
    const home = privateHome();
    const extraEnv = {
      ...keyring.env,
      TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
      TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
      TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
    };
    const signedIn = { signedIn: true, email: "ann@example.com", userName: "Ann", avatarUrl: "https://example.com/ann.png", offline: false, sessionExpired: false };

    let app = await launchIntoApp({ home, extraEnv });
    try {
      assert.deepEqual(await app.invoke("auth_status"), { ok: true, value: signedIn });
      const routed = await app.invoke("velomar_marlux_route", { body: { messages: [{ role: "user", content: "Hi" }], model: "marlux-auto" } });
      assert.equal(routed.ok, true, String(routed.error));
      assert.equal(routed.value.content, "Routed for ann@example.com.");
    } finally {
      await app.close();
    }
    const rotated = keyring.lookup("tavorin.refresh_token");
    assert.ok(rotated && rotated !== seeded.refreshToken, "the refresh rotated the stored token");

    app = await launchIntoApp({ home, extraEnv });
    try {
      assert.deepEqual(await app.invoke("auth_status"), { ok: true, value: signedIn });
      const usage = await app.invoke("velomar_usage_get");
      assert.equal(usage.value.subject, "ann@example.com");

      await app.driver.executeScript(`
        window.__signedOut = [];
        window.__TAVORIN_IPC__.listen("auth://signed-out", (payload) => window.__signedOut.push(payload));`);
      const live = keyring.lookup("tavorin.refresh_token");
      assert.deepEqual(await app.invoke("auth_logout"), { ok: true, value: null });
      await app.driver.wait(async () => (await app.driver.executeScript("return window.__signedOut.length")) === 1, 10000);
      assert.deepEqual(await app.driver.executeScript("return window.__signedOut"), [null]);

      const log = (await service.control("GET", "log")).requests;
      const revoke = log.filter((entry) => entry.target === "/v1/auth/revoke");
      assert.equal(revoke.length, 1);
      assert.equal(JSON.parse(revoke[0].body).refreshToken, live);
      assert.equal(keyring.lookup("tavorin.refresh_token"), null);
      assert.equal(keyring.lookup("tavorin.user_email"), null);
      assert.deepEqual(await app.invoke("auth_status"), {
        ok: true,
        value: { signedIn: false, email: null, userName: null, avatarUrl: null, offline: false, sessionExpired: true },
      });
      assert.deepEqual(await app.invoke("velomar_marlux_route", { body: null }), { ok: false, error: "Please sign in again.", type: "string" });
    } finally {
      await app.close();
    }
  });
});
