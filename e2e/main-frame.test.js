// The main frame in the real window: the drawn title bar's window buttons and
// drag area, the editor tabs, the theme button, and how the frame looks at
// 1440 x 840.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { exitRecorder, launchIntoApp, privateHome } from "./harness.js";
import {
  byButton,
  byHeading,
  byLink,
  byTab,
  byText,
  click,
  dragOnScreen,
  findWindow,
  pause,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
  windowGeometry,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";

const tabTitles = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('[role=tab]')].map((tab) => tab.textContent)");

describe("the main frame", () => {
  let stopWindowManager;
  let app;
  let window;
  before(async () => {
    stopWindowManager = await startWindowManager();
    app = await launchIntoApp();
    window = await findWindow("^Tavorin$");
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  it("looks right at 1440 x 840 in both themes", async () => {
    const { driver } = app;
    // The home page's tab appears once the route has rendered.
    await waitUntil(async () => (await tabTitles(driver)).length > 0);
    assert.deepEqual(await tabTitles(driver), ["Home"]);
    await waitUntil(() => windowGeometry(window).width === 1440 && windowGeometry(window).height === 840, 5000).catch(
      () => {
        assert.fail(`window is ${JSON.stringify(windowGeometry(window))}`);
      },
    );
    await pause(300);
    screenshotWindow(window, path.join(shots, "tavorin-main-frame.png"));
    const theme = () => driver.executeScript("return document.documentElement.dataset.theme");
    const start = await theme();
    await click(driver, byButton(start === "dark" ? "Light mode" : "Dark mode"));
    await waitUntil(async () => (await theme()) !== start).catch(() => assert.fail(`theme stayed ${start}`));
    await pause(300);
    screenshotWindow(window, path.join(shots, "tavorin-main-frame-other-theme.png"));
    await click(driver, byButton(start === "dark" ? "Dark mode" : "Light mode"));
    assert.equal(await theme(), start);
  });

  it("starts from its outline in the stored theme and width, then draws the frame in its place", async () => {
    const { driver } = app;
    const stored = { "tavorin-default-theme": "dark", "tavorin-expanded-sidebar-width": "333" };
    const store = (values) =>
      driver.executeScript(
        "for (const [k, v] of Object.entries(arguments[0])) v === null ? localStorage.removeItem(k) : localStorage.setItem(k, v)",
        values,
      );
    try {
      await store(stored);
      await driver.get("app://localhost/home");
      await waitFor(driver, byHeading("Workspace overview"));
      const page = await driver.executeScript(`
        const frame = document.querySelector("main").closest(".grid");
        return {
          outline: document.getElementById("starting-outline") !== null,
          theme: document.documentElement.dataset.theme,
          columns: frame.style.gridTemplateColumns,
          painted: performance.getEntriesByName("first-contentful-paint").length,
        };`);
      assert.deepEqual(page, { outline: false, theme: "dark", columns: "333px minmax(0px, 1fr)", painted: 1 });
      screenshotWindow(window, path.join(shots, "tavorin-main-frame-started-dark.png"));
    } finally {
      await store({ "tavorin-default-theme": null, "tavorin-expanded-sidebar-width": null });
      await driver.get("app://localhost/home");
      await waitFor(driver, byHeading("Workspace overview"));
    }
  });

  it("opens a tab per page and closes tabs back to their neighbour", async () => {
    const { driver } = app;
    await click(driver, byLink("Settings"));
    await waitUntil(async () => (await tabTitles(driver)).join() === "Settings,Home");
    await waitFor(driver, byText("Workspace settings"));
    await click(driver, byLink("About"));
    await waitUntil(async () => (await tabTitles(driver)).join() === "About,Settings,Home");
    await click(driver, byTab("Home"));
    await waitUntil(async () => (await driver.getCurrentUrl()) === "app://localhost/home");
    await click(driver, byButton("Close About"));
    await waitUntil(async () => (await tabTitles(driver)).join() === "Settings,Home");
    assert.equal(await driver.getCurrentUrl(), "app://localhost/home");
    await click(driver, byTab("Settings"));
    await waitUntil(async () => (await driver.getCurrentUrl()) === "app://localhost/settings");
    await click(driver, byButton("Close Settings"));
    await waitUntil(async () => (await driver.getCurrentUrl()) === "app://localhost/home");
    assert.deepEqual(await tabTitles(driver), ["Home"]);
  });

  it("moves the window from the empty title bar but not from a tab", async () => {
    const start = windowGeometry(window);
    await dragOnScreen(start.x + 520, start.y + 18, 120, 80);
    const moved = windowGeometry(window);
    assert.deepEqual([moved.x - start.x, moved.y - start.y], [120, 80]);
    // The sidebar takes the first 280 pixels; the Home tab starts after it.
    await dragOnScreen(moved.x + 340, moved.y + 18, 120, 80);
    const still = windowGeometry(window);
    assert.deepEqual([still.x, still.y], [moved.x, moved.y]);
  });

  it("maximises and restores the window with its own buttons", async () => {
    const { driver } = app;
    await click(driver, byButton("Maximize window"));
    await waitUntil(() => windowGeometry(window).width === 1920);
    await waitFor(driver, byButton("Restore window"));
    assert.equal((await app.invoke("plugin:window|is_maximized")).value, true);
    await click(driver, byButton("Restore window"));
    await waitUntil(() => windowGeometry(window).width === 1440);
    await waitFor(driver, byButton("Maximize window"));
    assert.equal((await app.invoke("plugin:window|is_maximized")).value, false);
  });

  it("minimises the window with its own button", async () => {
    // The driver's own click waits for the page to draw again after the event,
    // and an iconified window never draws: the button is pressed from the page
    // so the driver is not left waiting on a frame that cannot come.
    const minimize = await waitFor(app.driver, byButton("Minimize window"));
    await app.driver.executeScript("arguments[0].click()", minimize);
    await waitUntil(async () => (await app.invoke("plugin:window|is_minimized")).value === true);
    assert.notEqual(windowGeometry(window).mapState, "IsViewable");
  });
});

describe("closing the main window", () => {
  it("ends the program with status 0 through the close button", { timeout: 60000 }, async () => {
    const home = privateHome();
    const exitFile = path.join(home.root, "exit-status");
    const app = await launchIntoApp({ home, binary: exitRecorder, extraEnv: { TAVORIN_EXIT_FILE: exitFile } });
    try {
      // The window may close before the driver's click command answers.
      await click(app.driver, byButton("Close window")).catch(() => {});
      await waitUntil(() => existsSync(exitFile), 10000);
      assert.equal(readFileSync(exitFile, "utf8").trim(), "0");
    } finally {
      await app.close();
    }
  });
});
