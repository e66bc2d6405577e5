// Starts the real Tavorin window under WebKitWebDriver on a fresh, private set of
// XDG folders, and gives tests a selenium session on it plus the bridge.
import { spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";
import { byHeading, waitFor } from "./window-tools.js";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const exitRecorder = path.join(repo, "e2e", "record-exit.sh");
export const appBinary = process.env.TAVORIN_APP ?? path.join(repo, "build", "tavorin");

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

// A private home: its own HOME, XDG folders and runtime folder (0700), so runs
// never share storage or the single-instance socket.
export function privateHome() {
  const root = mkdtempSync(path.join(tmpdir(), "tavorin-e2e-"));
  const env = {
    HOME: root,
    XDG_CONFIG_HOME: path.join(root, "config"),
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CACHE_HOME: path.join(root, "cache"),
    XDG_RUNTIME_DIR: path.join(root, "runtime"),
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true });
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  return { root, env };
}

// Ends any app process still running on this home (the driver does not always
// take its browser down with it).
export function killAppsOf(home) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      if (environ.includes(`XDG_RUNTIME_DIR=${home.env.XDG_RUNTIME_DIR}`) && Number(entry) !== process.pid)
        process.kill(Number(entry), "SIGKILL");
    } catch {}
  }
}

async function waitForDriver(port, deadlineMs = 15000) {
  const start = Date.now();
  for (;;) {
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {}
    if (Date.now() - start > deadlineMs) throw new Error("WebKitWebDriver did not start");
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Launches the app; resolves with { driver, home, invoke, close }. The product
// tour would cover the window of every journey that enters the application, so
// it is stored as skipped unless a journey asks to keep it.
export async function launchApp({ home = privateHome(), extraEnv = {}, binary = appBinary, keepTour = false } = {}) {
  const port = await freePort();
  const env = {
    ...process.env,
    ...home.env,
    ...extraEnv,
    TAVORIN_E2E: "1",
    TAVORIN_APP: appBinary,
    WEBKIT_DISABLE_COMPOSITING_MODE: "1",
  };
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
  let driverLog = "";
  driverProcess.stderr.on("data", (d) => (driverLog += d));
  await waitForDriver(port);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: "Tavorin",
      "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    })
    .build();
  // A new automation session starts on a blank page; open the app's own.
  await driver.get("app://localhost/");
  // A script run while the first page replaces itself fails with the unload; ask again.
  await driver.wait(
    async () => (await driver.executeScript("return !!window.__TAVORIN_IPC__").catch(() => false)) === true,
    15000,
  );
  // The front end's code starts only once the page's own outline is painted,
  // after the load event that ends driver.get; it has run once it has drawn its
  // own frame in place of that outline.
  await driver.wait(
    async () =>
      (await driver.executeScript("return document.getElementById('starting-outline') === null").catch(() => false)) ===
      true,
    15000,
  );

  // Calls the bridge inside the page; resolves {ok, value} or {ok:false, error}.
  const invoke = (command, args = {}) =>
    driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__TAVORIN_IPC__.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error, type: typeof error }));`,
      command,
      args,
    );

  if (!keepTour) {
    const skipped = JSON.stringify({ version: 1, status: "skipped", skippedAt: new Date().toISOString() });
    // The first page may still be replacing itself; a call lost with it is made again.
    for (let attempt = 0; ; attempt += 1) {
      try {
        const stored = await invoke("workspace_db_execute", {
          query: "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ($1, $2)",
          bindValues: ["product-tour-state", skipped],
        });
        if (stored.ok) break;
        throw new Error(String(stored.error));
      } catch (error) {
        if (attempt >= 30) throw error;
        await new Promise((r) => setTimeout(r, 200));
      }
    }
  }

  const close = async () => {
    try {
      await driver.quit();
    } catch {}
    driverProcess.kill("SIGTERM");
    driverProcess.stderr.destroy();
    driverProcess.unref();
    killAppsOf(home);
  };
  return { driver, home, invoke, close, driverLog: () => driverLog };
}

// Launches on a workspace whose setup is already finished, at the home page.
export async function launchIntoApp(options = {}) {
  const app = await launchApp(options);
  const done = await app.invoke("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  if (!done.ok) throw new Error(`Could not mark the setup finished: ${done.error}`);
  await app.driver.get("app://localhost/home");
  await waitFor(app.driver, byHeading("Workspace overview"));
  return app;
}
