// The product tour in the real window: it starts by itself on a fresh
// workspace once the application is entered, frames its target, walks on with
// Next and Back, and a Skip is remembered across a relaunch.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchApp, launchIntoApp, privateHome } from "./harness.js";
import {
  byHeading,
  click,
  findWindow,
  pause,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const tourDialog = By.xpath("//*[@role='dialog'][@aria-label='Product tour']");

async function storedTour(app) {
  const rows = await app.invoke("workspace_db_select", {
    query: "SELECT value FROM workspace_settings WHERE key = 'product-tour-state'",
    bindValues: [],
  });
  return rows.value[0] ? JSON.parse(rows.value[0].value) : null;
}

const dialogButton = (label) =>
  By.xpath(`//*[@role='dialog'][@aria-label='Product tour']//button[normalize-space()='${label}']`);
const dialogText = async (driver) => (await driver.findElement(tourDialog)).getText();

describe("the product tour", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it(
    "starts on a fresh workspace, walks its steps and stays skipped after a relaunch",
    { timeout: 180000 },
    async () => {
      const home = privateHome();
      let app = await launchIntoApp({ home, keepTour: true });
      try {
        const { driver } = app;
        await waitFor(driver, tourDialog, 20000);
        const first = await dialogText(driver);
        assert.match(first, /\d of 9/);
        await waitUntil(async () => (await storedTour(app))?.status === "in_progress", 10000);
        const firstId = (await storedTour(app)).lastStepId;
        await click(driver, dialogButton("Next"));
        await waitUntil(async () => (await dialogText(driver)) !== first);
        await waitUntil(async () => (await storedTour(app))?.lastStepId !== firstId, 10000);
        const secondId = (await storedTour(app)).lastStepId;
        await click(driver, dialogButton("Back"));
        await waitUntil(async () => (await dialogText(driver)) === first);
        await waitUntil(async () => (await storedTour(app))?.lastStepId === firstId, 10000);
        assert.notEqual(secondId, firstId);
        // Let the frame's 150 ms move settle before the picture.
        await pause(400);
        screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "tavorin-product-tour.png"));
        await click(driver, dialogButton("Skip"));
        await waitUntil(async () => (await driver.findElements(tourDialog)).length === 0);
        await waitUntil(async () => (await storedTour(app))?.status === "skipped", 10000);
        const skipped = await storedTour(app);
        assert.equal(skipped.lastStepId, firstId);
        assert.ok(skipped.skippedAt);
      } finally {
        await app.close();
      }

      app = await launchApp({ home, keepTour: true });
      try {
        const { driver } = app;
        await driver.get("app://localhost/home");
        await waitFor(driver, byHeading("Workspace overview"), 20000);
        // The tour would start 700 ms after its state loads; watch well past that.
        const deadline = Date.now() + 2500;
        while (Date.now() < deadline) {
          assert.equal((await driver.findElements(tourDialog)).length, 0);
          await pause(250);
        }
        assert.equal((await storedTour(app)).status, "skipped");
      } finally {
        await app.close();
      }
    },
  );
});
