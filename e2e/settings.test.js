// The settings page in the real window: the address that names the Danger
// Zone opens it, and a workspace folder chosen there with the native picker is
// applied; the program relaunches into the new folder.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readlinkSync } from "node:fs";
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

describe("the settings page", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it(
    "opens the Danger Zone from its address and relaunches into a folder chosen there",
    { timeout: 180000 },
    async () => {
      const home = privateHome();
      const chosen = path.join(home.root, "moved-workspace");
      mkdirSync(chosen);
      const configDir = path.join(home.env.XDG_CONFIG_HOME, "app.tavorin.desktop");
      const storageJson = path.join(configDir, "storage.json");
      const readStorage = () => (existsSync(storageJson) ? JSON.parse(readFileSync(storageJson, "utf8")) : null);

      const app = await launchApp({ home });
      let pid;
      try {
        const { driver, invoke } = app;
        // A fresh workspace opens in the wizard; mark it finished once it is shown.
        await waitFor(driver, byHeading("Welcome to Tavorin"), 20000);
        assert.equal(
          (await invoke("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" })).ok,
          true,
        );
        await driver.get("app://localhost/settings");
        await waitFor(driver, byText("Workspace settings"), 20000);
        const window = await findWindow("^Tavorin$");
        pid = windowPid(window);
        await waitFor(driver, byText("Appearance"), 20000);
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-settings-general.png"));

        await driver.get("app://localhost/settings?category=workspace-storage");
        await waitFor(driver, byText("Danger Zone"), 20000);
        await waitFor(driver, byText("Current location"), 20000);
        await click(driver, byLabel("I understand the risks"));
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-settings-danger-zone.png"));
        await click(driver, byButton("Change workspace folder"));
        await chooseFolderInDialog("Choose Workspace Folder", chosen);

        await waitUntil(() => readStorage()?.workspace?.mode === "custom", 30000);
        assert.deepEqual(readStorage().workspace, { mode: "custom", customDirectory: chosen });
        assert.ok(existsSync(path.join(chosen, "tavorin.db")), "tavorin.db copied into the chosen folder");
        // The relaunched program resolves the new locations at start and points the link there.
        await waitUntil(
          () =>
            existsSync(path.join(configDir, "active-workspace")) &&
            readlinkSync(path.join(configDir, "active-workspace")) === chosen,
          30000,
        );
        await pause(2000);
        assert.ok(processAlive(pid), "the relaunched program runs under the same process id");
      } finally {
        await app.close();
        if (pid && processAlive(pid)) process.kill(pid, "SIGTERM");
        await waitUntil(() => !pid || !processAlive(pid), 10000);
      }
    },
  );
});
