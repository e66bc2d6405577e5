// The first-run journey in the real window: a fresh workspace opens in the
// setup wizard; a custom workspace folder chosen with the native picker is
// applied, the program relaunches into it and resumes the wizard, and the
// finished wizard enters the application.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readlinkSync, realpathSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { launchApp, privateHome } from "./harness.js";
import {
  byButton,
  byHeading,
  byLabel,
  byText,
  chooseFolderInDialog,
  click,
  findWindow,
  pause,
  processAlive,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
  windowPid,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";

describe("the first-run setup wizard", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it(
    "relaunches into a custom workspace folder chosen with the picker, resumes and enters the app",
    { timeout: 180000 },
    async () => {
      const home = privateHome();
      const chosen = path.join(home.root, "chosen-workspace");
      mkdirSync(chosen);
      const configDir = path.join(home.env.XDG_CONFIG_HOME, "app.tavorin.desktop");
      const storageJson = path.join(configDir, "storage.json");
      const readStorage = () => (existsSync(storageJson) ? JSON.parse(readFileSync(storageJson, "utf8")) : null);

      let app = await launchApp({ home });
      let pid;
      try {
        const { driver } = app;
        await waitFor(driver, byHeading("Welcome to Tavorin"));
        assert.equal(await driver.getCurrentUrl(), "app://localhost/setup");
        const window = await findWindow("^Tavorin$");
        pid = windowPid(window);
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-wizard-welcome.png"));

        await click(driver, byButton("Get started"));
        await waitFor(driver, byHeading("Workspace storage"));
        await click(driver, byLabel("Choose a custom workspace folder"));
        await click(driver, byButton("Browse workspace folder…"));
        await chooseFolderInDialog("Choose Workspace Folder", chosen);
        await waitFor(driver, byText(chosen));
        await click(driver, byLabel("I understand the risks"));
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-wizard-storage.png"));
        await click(driver, byButton("Continue"));

        // The relaunch keeps the process id and resolves the new locations at start.
        // The locations are saved first, the wizard's progress right after.
        await waitUntil(() => readStorage()?.installWizard?.lastCompletedStep === "storage", 20000);
        assert.deepEqual(readStorage().workspace, { mode: "custom", customDirectory: chosen });
        assert.deepEqual(readStorage().installWizard, { completed: false, lastCompletedStep: "storage" });
        await waitUntil(() => existsSync(path.join(configDir, "active-workspace")), 20000);
        assert.equal(readlinkSync(path.join(configDir, "active-workspace")), chosen);
        assert.ok(existsSync(path.join(chosen, "tavorin.db")), "tavorin.db in the chosen folder");
        await pause(2000);
        assert.ok(processAlive(pid), "the relaunched program runs under the same process id");
        screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "tavorin-wizard-after-relaunch.png"));
      } finally {
        await app.close();
        // The relaunched program is no longer driven by the test session; end it by its id.
        if (pid && processAlive(pid)) process.kill(pid, "SIGTERM");
        await waitUntil(() => !pid || !processAlive(pid), 10000);
      }

      app = await launchApp({ home });
      try {
        const { driver, invoke } = app;
        await waitFor(driver, byHeading("Device profile"));
        const config = (await invoke("get_storage_config")).value;
        assert.equal(realpathSync(config.workspaceRoot), chosen);
        assert.equal(realpathSync(path.dirname(config.workspaceDb.absolutePath)), chosen);
        await click(driver, byButton("Continue"));
        await waitFor(driver, byHeading("Local AI with Ollama"));
        await waitUntil(
          async () => (await driver.findElements(byText("Checking Ollama on this device…"))).length === 0,
          20000,
        );
        const window = await findWindow("^Tavorin$");
        screenshotWindow(window, path.join(shots, "tavorin-wizard-local-ai.png"));
        await click(driver, byButton("Skip for now"));
        await waitFor(driver, byHeading("You're ready"));
        await waitFor(driver, byText(config.workspaceRoot));
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-wizard-finish.png"));
        await click(driver, byButton("Enter Tavorin"));
        await waitFor(driver, byHeading("Workspace overview"));
        assert.equal(await driver.getCurrentUrl(), "app://localhost/home");
        assert.deepEqual(readStorage().installWizard, { completed: true, lastCompletedStep: "complete" });
      } finally {
        await app.close();
      }
    },
  );
});
