// The account in the real window against the fake hosted service over HTTPS
// with its test authority: a session whose refresh token is in the keyring is
// signed in at start and again after a relaunch, the hosted services answer as
// that user, and sign-out revokes the live token, clears the keyring and tells
// the page.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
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

  it(
    "keeps a stored session across a relaunch, serves hosted requests as its user and signs out",
    { timeout: 180000 },
    async () => {
      const seeded = await service.control("POST", "sessions", {
        email: "ann@example.com",
        name: "Ann",
        picture: "https://example.com/ann.png",
      });
      keyring.store("tavorin.refresh_token", seeded.refreshToken);
      const home = privateHome();
      const extraEnv = {
        ...keyring.env,
        TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
        TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
        TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
      };
      const signedIn = {
        signedIn: true,
        email: "ann@example.com",
        userName: "Ann",
        avatarUrl: "https://example.com/ann.png",
        offline: false,
        sessionExpired: false,
      };

      let app = await launchIntoApp({ home, extraEnv });
      try {
        assert.deepEqual(await app.invoke("auth_status"), { ok: true, value: signedIn });
        const routed = await app.invoke("velomar_marlux_route", {
          body: { messages: [{ role: "user", content: "Hi" }], model: "marlux-auto" },
        });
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
        await app.driver.wait(
          async () => (await app.driver.executeScript("return window.__signedOut.length")) === 1,
          10000,
        );
        assert.deepEqual(await app.driver.executeScript("return window.__signedOut"), [null]);

        const log = (await service.control("GET", "log")).requests;
        const revoke = log.filter((entry) => entry.target === "/v1/auth/revoke");
        assert.equal(revoke.length, 1);
        assert.equal(JSON.parse(revoke[0].body).refreshToken, live);
        assert.equal(keyring.lookup("tavorin.refresh_token"), null);
        assert.equal(keyring.lookup("tavorin.user_email"), null);
        assert.deepEqual(await app.invoke("auth_status"), {
          ok: true,
          value: {
            signedIn: false,
            email: null,
            userName: null,
            avatarUrl: null,
            offline: false,
            sessionExpired: true,
          },
        });
        assert.deepEqual(await app.invoke("velomar_marlux_route", { body: null }), {
          ok: false,
          error: "Please sign in again.",
          type: "string",
        });
      } finally {
        await app.close();
      }
    },
  );

  it(
    "streams a recording copy to the hosted transcription service and refuses any other file",
    { timeout: 180000 },
    async () => {
      const seeded = await service.control("POST", "sessions", { email: "ann@example.com" });
      keyring.store("tavorin.refresh_token", seeded.refreshToken);
      const home = privateHome();
      // The app's temporary folder, holding the kind of copy the meeting notes make.
      const temp = path.join(home.root, "tmp");
      const folder = path.join(temp, "tavorin-recordings-e2e01");
      mkdirSync(folder, { recursive: true, mode: 0o700 });
      chmodSync(folder, 0o700);
      const audio = Buffer.alloc(640044, 7);
      audio.write("RIFF", 0);
      writeFileSync(path.join(folder, "meeting.wav"), audio);
      writeFileSync(path.join(home.root, "private.txt"), "not a recording");
      const app = await launchIntoApp({
        home,
        extraEnv: {
          ...keyring.env,
          TMPDIR: temp,
          TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
          TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
          TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
        },
      });
      try {
        await service.control("POST", "log/clear", {});
        const sent = await app.invoke("velomar_tolvan_transcribe_file", {
          filePath: path.join(folder, "meeting.wav"),
          model: "advanced",
          sourceType: "upload",
          diarizationRequested: true,
          clientJobId: "job-e2e",
        });
        assert.equal(sent.ok, true, String(sent.error));
        assert.equal(sent.value.transcriptText, "Welcome to the weekly review.");
        assert.deepEqual(sent.value.received, {
          fileName: "meeting.wav",
          contentType: "audio/wav",
          size: audio.length,
          sha256: createHash("sha256").update(audio).digest("hex"),
        });
        const uploads = (await service.control("GET", "log")).requests.filter(
          (entry) => entry.target === "/v1/velomar/tolvan/transcribe",
        );
        assert.equal(uploads.length, 1);
        assert.deepEqual(
          uploads[0].parts.map((part) => part.value ?? part.fileName),
          ["meeting.wav", "advanced", "upload", "true", "job-e2e"],
        );

        const refused = await app.invoke("velomar_tolvan_transcribe_file", {
          filePath: path.join(home.root, "private.txt"),
          model: "lite",
        });
        assert.deepEqual(refused, {
          ok: false,
          error: "Only a meeting recording copy can be uploaded for transcription.",
          type: "string",
        });
        const later = (await service.control("GET", "log")).requests.filter(
          (entry) => entry.target === "/v1/velomar/tolvan/transcribe",
        );
        assert.equal(later.length, 1, "nothing was sent for the refused path");
      } finally {
        await app.close();
      }
    },
  );
});
