// The updater in the real window against a loopback release host with a test
// authority and a throw-away minisign key: About offers the newer release, an
// older release validly signed but offered as the newer one and a tampered
// archive are refused and leave the program as it was, and the signed one
// replaces the installed executable, which the app then relaunches into.
import assert from "node:assert/strict";
import {
  copyFileSync,
  chmodSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readlinkSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createHash } from "node:crypto";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { makeReleaseArchive, makeSigningKey, signFile, startReleaseHost } from "../testing/node/fake-release-host.js";
import { appBinary, launchIntoApp, privateHome } from "./harness.js";
import {
  byButton,
  byText,
  click,
  findWindow,
  pause,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const sha = (bytes) => createHash("sha256").update(bytes).digest("hex");

// The running app processes of a private home, with the file each executes.
function appProcessesOf(home) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      if (environ.includes(`XDG_RUNTIME_DIR=${home.env.XDG_RUNTIME_DIR}`))
        found.push({ pid: Number(entry), exe: readlinkSync(`/proc/${entry}/exe`) });
    } catch {}
  }
  return found;
}

describe("the updater", () => {
  let stopWindowManager;
  let host;
  let work;
  before(async () => {
    stopWindowManager = await startWindowManager();
    host = await startReleaseHost();
    work = mkdtempSync(path.join(tmpdir(), "tavorin-update-"));
  });
  after(async () => {
    await host?.close();
    await stopWindowManager?.();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it(
    "offers 0.9.5, refuses an older release offered as it and a tampered archive, installs the signed one and relaunches it",
    { timeout: 240000 },
    async () => {
      // The installation the update replaces: a copy of the built program.
      const installDir = path.join(work, "install");
      mkdirSync(installDir);
      const installed = path.join(installDir, "tavorin");
      copyFileSync(appBinary, installed);
      chmodSync(installed, 0o755);
      const original = sha(readFileSync(installed));

      // The release: the same program with a marker after its end, so the new
      // file is told apart from the old one and still runs.
      const program = Buffer.concat([readFileSync(appBinary), Buffer.from("\ntavorin release 0.9.5\n")]);
      const key = makeSigningKey(work);
      const archive = makeReleaseArchive(work, program, "tavorin-0.9.5");
      const signature = signFile(key, archive, "0.9.5");
      const good = readFileSync(archive);
      const tampered = Buffer.from(good);
      tampered[Math.floor(tampered.length / 2)] ^= 0x01;
      // An older release, signed as what it is, offered under the newer version.
      const olderArchive = makeReleaseArchive(
        work,
        Buffer.concat([readFileSync(appBinary), Buffer.from("\ntavorin release 0.1.0\n")]),
        "tavorin-0.1.0",
      );
      const olderSignature = signFile(key, olderArchive, "0.1.0");
      const offer = (signed) =>
        host.host("/desktop/latest.json", {
          version: "0.9.5",
          notes: "Faster start-up.\nSafer updates.",
          pub_date: "2026-12-01T10:00:00Z",
          platforms: {
            "linux-x86_64": {
              url: `${host.baseUrl}/tavorin-0.9.5.tar.gz`,
              signature: Buffer.from(signed).toString("base64"),
            },
          },
        });
      offer(olderSignature);
      host.host("/tavorin-0.9.5.tar.gz", readFileSync(olderArchive));

      const home = privateHome();
      const app = await launchIntoApp({
        home,
        binary: installed,
        extraEnv: {
          TAVORIN_UPDATER_ENDPOINT: `${host.baseUrl}/desktop/latest.json`,
          TAVORIN_UPDATER_PUBKEY: key.setting,
          TAVORIN_UPDATER_CA_BUNDLE: host.caBundle,
        },
      });
      try {
        const { driver } = app;
        await driver.get("app://localhost/about");
        await waitFor(driver, byText("Tavorin 0.9.5 is available."), 30000);
        await pause(400);
        screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "tavorin-about-update.png"));

        await click(driver, byButton("Install update"));
        await waitFor(
          driver,
          byText("The update was refused: it is signed as version 0.1.0, not as the offered 0.9.5."),
          30000,
        );
        assert.equal(sha(readFileSync(installed)), original);
        assert.deepEqual(readdirSync(installDir), ["tavorin"]);

        offer(signature);
        host.host("/tavorin-0.9.5.tar.gz", tampered);
        await click(driver, byButton("Install update"));
        await waitFor(driver, byText("The signature verification failed"), 30000);
        assert.equal(sha(readFileSync(installed)), original);
        assert.deepEqual(readdirSync(installDir), ["tavorin"]);

        host.host("/tavorin-0.9.5.tar.gz", good);
        const pids = appProcessesOf(home)
          .filter((p) => p.exe === installed)
          .map((p) => p.pid);
        assert.equal(pids.length, 1);
        await click(driver, byButton("Install update"));
        // The install ends this window's session: the program execs the new file.
        await waitUntil(() => sha(readFileSync(installed)) === sha(program), 60000, 250);
        await waitUntil(
          () => {
            const running = appProcessesOf(home).find((p) => p.pid === pids[0]);
            return running?.exe === installed;
          },
          30000,
          250,
        );
        assert.deepEqual(readdirSync(installDir), ["tavorin"]);
        assert.ok(host.requests.filter((r) => r === "/tavorin-0.9.5.tar.gz").length >= 2);
      } finally {
        await app.close();
      }
    },
  );
});
