// The momentum mode in the real window: a project created in momentum mode
// earns its first XP for the project and the workspace, and its page shows the
// momentum header with both XP bars and today's three missions.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "./harness.js";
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

async function select(app, query, bindValues = []) {
  const answer = await app.invoke("workspace_db_select", { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

const pageText = (driver) =>
  driver.executeScript("return document.querySelector('main')?.innerText ?? document.body.innerText");

describe("momentum mode", () => {
  let stopWindowManager;
  let app;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  it("shows a new momentum project's XP header and missions", { timeout: 120000 }, async () => {
    app = await launchIntoApp({ home: privateHome() });
    const { driver } = app;
    await click(driver, byButton("Create new project"));
    await driver.findElement(By.css("input[aria-label='Project name']")).sendKeys("Orbit");
    await click(driver, byButton("Next"));
    await click(driver, By.xpath("//button[@role='radio'][.//span[normalize-space()='Momentum']]"));
    await click(driver, byButton("Next"));
    await waitFor(driver, byText("Icon Effect"));
    await click(driver, byButton("Create project"));
    await waitUntil(async () => /\/projects\/project-[0-9a-f-]+$/.test(await driver.getCurrentUrl()));

    await waitFor(driver, byText("Missions"), 20000);
    await waitFor(driver, By.css("[role=progressbar][aria-label='Project level 1 progress']"));
    await waitFor(driver, By.css("[role=progressbar][aria-label='Workspace level 1 progress']"));
    // The project's creation is its first award: 30 XP in each scope.
    await waitUntil(async () => /30 \/ 1,?000/.test(await pageText(driver)), 20000).catch(async () =>
      assert.fail(`the page reads: ${await pageText(driver)}`),
    );
    const text = await pageText(driver);
    assert.match(text, /Perform missions to keep your streak alive/);
    assert.match(text, /Streak/);
    assert.equal((text.match(/\+(90|175|300) XP/g) ?? []).length, 3);
    assert.match(text, /Report Inbox/);

    const [project] = await select(app, "SELECT id FROM projects");
    const profiles = await select(app, "SELECT scope, current_xp FROM progression_profiles ORDER BY scope");
    assert.deepEqual(profiles, [
      { current_xp: 30, scope: "project" },
      { current_xp: 40, scope: "user" },
    ]);
    const events = await select(
      app,
      "SELECT action FROM progression_events WHERE project_id = $1 AND scope = 'project'",
      [project.id],
    );
    assert.deepEqual(
      events.map((event) => event.action),
      ["project_created"],
    );

    await pause(400);
    screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "tavorin-momentum-project.png"));
  });
});
