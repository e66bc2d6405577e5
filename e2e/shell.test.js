// The real window: geometry, the bridge's answers and refusals, exit status, and
// the single-instance hand-over of a deep link, also while the first start is
// still migrating.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { appBinary, exitRecorder, launchApp, privateHome } from "./harness.js";

function windowGeometry() {
  const ids = spawnSync("xdotool", ["search", "--name", "^Tavorin$"], { encoding: "utf8" }).stdout.trim().split("\n");
  const id = ids.filter(Boolean).pop();
  const info = spawnSync("xwininfo", ["-id", id], { encoding: "utf8" }).stdout;
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return {
    id,
    width: num("Width"),
    height: num("Height"),
    x: num("Absolute upper-left X"),
    y: num("Absolute upper-left Y"),
  };
}

describe("the main window", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => app?.close());

  it("opens centred at 1440 x 840 without a native frame and keeps its minimum size", async () => {
    const geometry = windowGeometry();
    assert.equal(geometry.width, 1440);
    assert.equal(geometry.height, 840);
    assert.equal(geometry.x, (1920 - 1440) / 2);
    assert.equal(geometry.y, (1080 - 840) / 2);
    assert.equal((await app.invoke("plugin:window|is_decorated")).value, false);
    spawnSync("xdotool", ["windowsize", geometry.id, "600", "400"]);
    await new Promise((r) => setTimeout(r, 300));
    const shrunk = windowGeometry();
    assert.ok(shrunk.width >= 1120 && shrunk.height >= 780, `shrunk to ${shrunk.width}x${shrunk.height}`);
  });

  it("answers commands and refuses what it must, with plain sentences", async () => {
    assert.deepEqual(await app.invoke("probe_accelerator"), {
      ok: true,
      value: { metal: false, vulkan: true, vulkanBeta: false, cuda: false, hip: false },
    });
    assert.deepEqual(await app.invoke("no_such_command"), {
      ok: false,
      error: "Command no_such_command not found",
      type: "string",
    });
    assert.deepEqual(await app.invoke("plugin:window|set_title", { title: "x" }), {
      ok: false,
      error: "Command plugin:window|set_title not allowed by ACL",
      type: "string",
    });
    assert.equal((await app.invoke("plugin:app|name")).value, "Tavorin");
    const missing = await app.invoke("open_external_url", {});
    assert.equal(
      missing.error,
      "invalid args `url` for command `open_external_url`: command open_external_url missing required key url",
    );
  });

  // Listening through the shell used to answer success and deliver nothing.
  it("delivers events to listeners made through the shell until they stop listening", async () => {
    const received = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const ipc = window.__TAVORIN_IPC__;
      const got = [];
      const idOf = (token) => Number(token.slice("__CHANNEL__:".length));
      const first = idOf(ipc.channel((m) => got.push(["first", m])));
      const second = idOf(ipc.channel((m) => { got.push(["second", m]); if (m === "last") done(got); }));
      (async () => {
        const id = await ipc.invoke("plugin:event|listen", { event: "tavorin:test:ping", handler: first });
        await ipc.invoke("plugin:event|listen", { event: "tavorin:test:ping", handler: second });
        await ipc.invoke("plugin:event|emit", { event: "tavorin:test:ping", payload: "one" });
        await ipc.invoke("plugin:event|unlisten", { event: "tavorin:test:ping", eventId: id });
        await ipc.invoke("plugin:event|emit", { event: "tavorin:test:ping", payload: "last" });
      })().catch((e) => done(String(e)));`);
    assert.deepEqual(received, [
      ["first", "one"],
      ["second", "one"],
      ["second", "last"],
    ]);
  });

  // The page could emit the deep-link and account events that only the core raises.
  it("refuses a page's emit of the events only the core raises", async () => {
    await app.driver.executeScript(`
      window.__spoofed = [];
      window.__TAVORIN_IPC__.listen("deep-link://new-url", (links) => window.__spoofed.push(links));`);
    for (const event of ["deep-link://new-url", "auth://signed-in", "auth://signed-out"]) {
      for (const op of ["emit", "emit_to"]) {
        assert.deepEqual(
          await app.invoke(`plugin:event|${op}`, { event, payload: ["tavorin://auth/callback?code=x"] }),
          {
            ok: false,
            error: `The event ${event} can only be raised by Tavorin itself.`,
            type: "string",
          },
        );
      }
    }
    assert.deepEqual(await app.invoke("plugin:event|emit", { event: "tavorin:app:toast", payload: {} }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await app.driver.executeScript("return window.__spoofed"), []);
  });

  // Calls leave the page only through the bridge script's closure: the module's
  // sender is taken off the window before any page script runs.
  it("keeps the raw sender from page scripts and refuses JSON nested too deep", async () => {
    const reach = await app.driver.executeScript(
      "return [typeof window.__TAVORIN_SEND__, typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc)]",
    );
    assert.deepEqual(reach, ["undefined", "undefined"]);
    const deep = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const args = JSON.parse('{"a":' + "[".repeat(600) + "]".repeat(600) + "}");
      window.__TAVORIN_IPC__.invoke("probe_accelerator", args).then((v) => done("resolved"), (e) => done("rejected:" + e));`);
    assert.equal(deep, "rejected:JSON is nested more than 512 levels deep.");
    assert.equal((await app.invoke("probe_accelerator")).ok, true);
  });

  // A page's toJSON on Object.prototype used to be handed the call's envelope,
  // key and all. A byte list garbled on its way out is refused as malformed, and
  // the bridge answers the next call as before.
  it("keeps the key from a page's toJSON and refuses a garbled byte list", async () => {
    const seen = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const ipc = window.__TAVORIN_IPC__;
      const keysSeen = [];
      (async () => {
        const out = {};
        Object.prototype.toJSON = function () { keysSeen.push(...Object.keys(this)); return this; };
        out.probed = (await ipc.invoke("probe_accelerator", { probe: 1 })).vulkan;
        delete Object.prototype.toJSON;
        out.keySeen = keysSeen.includes("key");
        out.argsSeen = keysSeen.includes("probe");
        Array.prototype.toJSON = function () { return this[0] === "data" ? ["elsewhere"] : this; };
        const fields = { assetId: "garbled", projectId: "p", linkedId: "garbled", name: "g", mimeType: "x" };
        out.garbled = await ipc.invoke("save_document_blob", { ...fields, data: new Uint8Array([1, 2]) }).then(() => "saved", String);
        delete Array.prototype.toJSON;
        out.stored = await ipc.invoke("read_document_blob", { assetId: "garbled" }).then(() => "stored", String);
        out.after = (await ipc.invoke("probe_accelerator")).vulkan;
        return out;
      })().then(done, (e) => { delete Object.prototype.toJSON; delete Array.prototype.toJSON; done("failed: " + e); });`);
    assert.deepEqual(seen, {
      probed: true,
      keySeen: false,
      argsSeen: true,
      garbled: "Malformed IPC message.",
      stored: "Could not read document blob: Query returned no rows",
      after: true,
    });
  });

  // Typed arrays used to reach the core as objects of numbered keys and were
  // refused; bytes now travel beside the JSON and come back as Uint8Array.
  it("carries typed arrays both ways and reads them as their numbers", async () => {
    const seen = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const ipc = window.__TAVORIN_IPC__;
      const fields = (id) => ({ assetId: id, projectId: "p", linkedId: id, name: id, mimeType: "application/octet-stream" });
      const shape = (v) => v instanceof Uint8Array ? "Uint8Array:" + Array.from(v).join(",") : JSON.stringify(v);
      (async () => {
        const out = {};
        const backing = new Uint8Array([9, 9, 1, 2, 3, 9]);
        for (const [name, data] of [["view", backing.subarray(2, 5)], ["buffer", new Uint8Array([1, 2, 3]).buffer],
                                    ["numbers", [1, 2, 3]], ["dataView", new DataView(backing.buffer, 2, 3)]]) {
          await ipc.invoke("save_document_blob", { ...fields(name), data });
          out[name] = shape(await ipc.invoke("read_document_blob", { assetId: name }));
        }
        const big = new Uint8Array(3 << 20).map((_, i) => i % 251);
        await ipc.invoke("save_document_blob", { ...fields("big"), data: big });
        const bigBack = await ipc.invoke("read_document_blob", { assetId: "big" });
        out.big = bigBack.length === big.length && bigBack.every((b, i) => b === big[i]);
        out.outOfRange = await ipc.invoke("save_document_blob", { ...fields("bad"), data: new Int16Array([1, 256]) }).catch(String);
        await ipc.invoke("write_file_asset_chunks", { ...fields("chunks"), chunkIndex: 0, data: new Uint8Array([4, 5]), finalize: true });
        const chunk = await ipc.invoke("read_file_asset_chunk", { assetId: "chunks", chunkIndex: 0 });
        out.chunk = shape(chunk.data) + " of " + chunk.totalChunks;
        await ipc.invoke("save_recording_wav_to_asset", { samples: new Int16Array([-1, 0, 32767]), sampleRate: 16000, projectId: "p", sessionId: "rec" });
        out.recording = (await ipc.invoke("read_recording_wav_from_asset", { assetId: "rec" })).sampleCount;
        const wav = await ipc.invoke("read_recording_wav_bytes", { assetId: "rec" });
        out.wav = wav.length + ":" + Array.from(wav.subarray(44)).join(",");
        const longPath = "/" + "x".repeat(200000);
        out.longText = (await ipc.invoke("plugin:path|normalize", { path: longPath })) === longPath;
        return out;
      })().then(done, (e) => done("failed: " + e));`);
    assert.deepEqual(seen, {
      view: "Uint8Array:1,2,3",
      buffer: "Uint8Array:1,2,3",
      numbers: "Uint8Array:1,2,3",
      dataView: "Uint8Array:1,2,3",
      big: true,
      outOfRange: "invalid args `data` for command `save_document_blob`: invalid type: integer `256`, expected u8",
      chunk: "Uint8Array:4,5 of 1",
      recording: 3,
      wav: "50:255,255,0,0,255,127",
      longText: true,
    });
  });

  // Long texts used to be escaped into the call's JSON and parsed back on each
  // side; now they travel beside it, and must arrive character for character.
  it("carries long texts both ways, every character intact", async () => {
    const seen = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const ipc = window.__TAVORIN_IPC__;
      (async () => {
        const mixed = "Grüße, 東京, 🚀 \\\\ \\" \\n".repeat(12000);
        const out = {};
        for (const [name, text] of [["mixed", mixed], ["below the cut", "a".repeat(65535)], ["at the cut", "b".repeat(65536)],
                                    ["with U+0000", "c\\u0000".repeat(40000)],
                                    ["a long lone surrogate", "d".repeat(70000) + "\\ud800"], ["a short lone surrogate", "e\\ud800"]]) {
          const reply = await ipc.invoke("workspace_db_select", { query: "SELECT ? AS v, length(CAST(? AS BLOB)) AS n", bindValues: [text, text] })
            .catch((e) => "rejected: " + e);
          out[name] = typeof reply === "string" ? reply : reply[0].v === text ? "same, " + reply[0].n + " bytes" : "changed, " + String(reply[0].v).length;
        }
        out.nested = await ipc.invoke("plugin:path|normalize", { path: "/" + mixed }).then((v) => v === "/" + mixed);
        return out;
      })().then(done, (e) => done("failed: " + e));`);
    assert.deepEqual(seen, {
      mixed: "same, " + Buffer.byteLength('Grüße, 東京, 🚀 \\ " \n') * 12000 + " bytes",
      "below the cut": "same, 65535 bytes",
      "at the cut": "same, 65536 bytes",
      "with U+0000": "same, 80000 bytes",
      "a long lone surrogate": "rejected: Malformed IPC message.",
      "a short lone surrogate": "rejected: Malformed IPC message.",
      nested: true,
    });
  });

  it("is served under the content security policy", async () => {
    const blocked = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      try { eval("1"); done("eval ran"); } catch (e) { done("blocked"); }`);
    assert.equal(blocked, "blocked");
  });

  it("stays on the app origin", async () => {
    await app.driver.executeScript("location.href = 'https://example.invalid/'");
    await new Promise((r) => setTimeout(r, 300));
    assert.match(await app.driver.getCurrentUrl(), /^app:\/\/localhost\//);
  });

  it("hands a second launch's deep link to the running instance and the second launch exits 0", async () => {
    await app.driver.executeScript(`
      window.__links = [];
      window.__TAVORIN_IPC__.listen("deep-link://new-url", (links) => window.__links.push(links));`);
    const second = spawnSync(appBinary, ["tavorin://auth/callback?code=abc&state=xyz"], {
      env: { ...process.env, ...app.home.env },
      timeout: 20000,
    });
    assert.equal(second.status, 0);
    await app.driver.wait(async () => (await app.driver.executeScript("return window.__links.length")) > 0, 5000);
    assert.deepEqual(await app.driver.executeScript("return window.__links"), [
      ["tavorin://auth/callback?code=abc&state=xyz"],
    ]);
    const plain = spawnSync(appBinary, [], { env: { ...process.env, ...app.home.env }, timeout: 20000 });
    assert.equal(plain.status, 0);
    assert.equal(await app.driver.executeScript("return window.__links.length"), 1);
  });
});

// A start blocked on its migration (another process holds the database's write
// lock) used to leave a second launch unanswered: it waited, timed out and sent
// its link again. The instance now acknowledges as soon as it holds the lock.
describe("a second launch during a long migration", () => {
  it("hands its link over once and exits 0 at once", async () => {
    const home = privateHome();
    const headless = process.env.TAVORIN_HEADLESS ?? path.join(path.dirname(appBinary), "tavorin-headless");
    assert.equal(spawnSync(headless, [], { input: "", env: { ...process.env, ...home.env } }).status, 0);
    const database = path.join(home.env.XDG_CONFIG_HOME, "app.tavorin.desktop", "workspace", "tavorin.db");
    const holder = spawn(
      "python3",
      [
        "-c",
        [
          "import sqlite3, sys",
          "c = sqlite3.connect(sys.argv[1], isolation_level=None)",
          "c.execute('BEGIN IMMEDIATE')",
          "print('locked', flush=True)",
          "sys.stdin.readline()",
        ].join("\n"),
        database,
      ],
      { stdio: ["pipe", "pipe", "inherit"] },
    );
    await new Promise((resolve) => holder.stdout.once("data", resolve));

    const launching = launchApp({ home });
    const socket = path.join(home.env.XDG_RUNTIME_DIR, "app.tavorin.desktop", "instance.sock");
    const deadline = Date.now() + 20000;
    while (!existsSync(socket) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    const link = "tavorin://auth/callback?code=during-migration";
    // Before, the hand-over waited for an acknowledgement the blocked start could
    // not give, and sent its link again after each time-out.
    const second = spawnSync(appBinary, [link], { env: { ...process.env, ...home.env }, timeout: 20000 });
    holder.stdin.end("\n");
    assert.equal(second.status, 0, String(second.stderr));

    const app = await launching;
    try {
      await app.driver.wait(async () => (await app.invoke("plugin:deep-link|get_current")).value !== null, 10000);
      assert.deepEqual((await app.invoke("plugin:deep-link|get_current")).value, [link]);
    } finally {
      await app.close();
    }
  });
});

describe("ending the app", () => {
  it("exit_app ends the process with status 0", async () => {
    const home = privateHome();
    const exitFile = path.join(home.root, "exit-status");
    const app = await launchApp({ home, binary: exitRecorder, extraEnv: { TAVORIN_EXIT_FILE: exitFile } });
    await Promise.race([app.invoke("exit_app").catch(() => null), new Promise((r) => setTimeout(r, 2000))]);
    const deadline = Date.now() + 10000;
    while (!existsSync(exitFile) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
    assert.equal(readFileSync(exitFile, "utf8").trim(), "0");
    await app.close();
  });
});
