// The window program's start-up against its databases, launched directly (no
// driver): the databases are migrated while the window is built, and a failing
// migration still ends the start before the window is shown or any command of
// the page is dispatched, with status 101 and the runner's sentence.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readdirSync, rmSync, statSync } from "node:fs";
import path from "node:path";
import { describe, it } from "node:test";
import { appBinary, killAppsOf, privateHome } from "./harness.js";

// Runs the window program on `home` with the start-up marks on; resolves with
// its exit status and standard error once it ends, or once `until` matches the
// marks written so far (the program is then ended).
function runApp(home, until) {
  const env = { ...process.env, ...home.env, TAVORIN_STARTUP_TRACE: "1", WEBKIT_DISABLE_COMPOSITING_MODE: "1" };
  delete env.TAVORIN_E2E;
  const child = spawn(appBinary, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      killAppsOf(home);
      reject(new Error(`The app neither ended nor reached the mark in time:\n${stderr}`));
    }, 60000);
    child.stderr.on("data", (chunk) => {
      stderr += chunk;
      if (until && until.test(stderr)) child.kill("SIGTERM");
    });
    child.on("exit", (status) => {
      clearTimeout(timer);
      killAppsOf(home);
      resolve({ status, stderr });
    });
  });
}

function findFile(root, name) {
  for (const entry of readdirSync(root)) {
    const full = path.join(root, entry);
    if (statSync(full).isDirectory()) {
      const found = findFile(full, name);
      if (found) return found;
    } else if (entry === name) return full;
  }
  return null;
}

const sqlite = (file, sql) => {
  const run = spawnSync("python3", [
    "-c",
    "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.executescript(sys.argv[2]); c.commit()",
    file,
    sql,
  ]);
  assert.equal(run.status, 0, String(run.stderr));
};

describe("start-up", () => {
  it("stops before the window is shown when the workspace's migration history does not match, and leaves the files database unmigrated", async () => {
    const home = privateHome();
    const first = await runApp(home, /^tavorin-startup first-contentful-paint /m);
    assert.match(first.stderr, /^tavorin-startup migrations-done /m);
    const workspaceDb = findFile(home.root, "tavorin.db");
    const filesDb = findFile(home.root, "tavorin_files.db");
    assert.ok(workspaceDb && filesDb, "both databases exist after the first start");
    sqlite(workspaceDb, "UPDATE _schema_migrations SET checksum = x'00' WHERE version = 1;");
    rmSync(filesDb);

    const second = await runApp(home);
    assert.equal(second.status, 101);
    assert.match(
      second.stderr,
      /^Failed to setup app: error encountered during setup hook: Could not run database migrations: migration 1 was previously applied but has been modified$/m,
    );
    assert.doesNotMatch(second.stderr, /^tavorin-startup (window-mapped|command:)/m);
    assert.equal(existsSync(filesDb), false);
  });
});
