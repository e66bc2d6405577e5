// The notifications panel in the real window over a fixture workspace: the
// attention count on the title bar, the cards and chips of a project with
// overdue and blocked tasks and unread recommendations, "Clear all", and
// dismissals that outlast a relaunch until the condition behind a card changes.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "./harness.js";
import {
  byButton,
  byText,
  click,
  closeByButton,
  findWindow,
  pause,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
  windowPid,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const notificationsButton = byButton("Open notifications panel");

async function execute(app, query, bindValues) {
  const reply = await app.invoke("workspace_db_execute", { query, bindValues });
  assert.equal(reply.ok, true, `${query}: ${reply.error}`);
}

// One project that is complete apart from its tasks: a description, a note, an
// artifact and a strategy framework with text; two tasks overdue, one blocked.
async function writeFixture(app) {
  const now = new Date().toISOString();
  const artifacts = JSON.stringify({
    actionItems: [{ id: "artifact-1", title: "Launch board", type: "kanban", description: "" }],
    icon: "rocket",
    color: "teal",
  });
  await execute(
    app,
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ($1, $2, $3, 'active', 'standard', $4, $4, $5)",
    ["project-atlas", "Atlas", "Launch the Atlas product line.", now, artifacts],
  );
  await execute(
    app,
    "INSERT INTO notes (id, title, content, project_id, created_at, updated_at, metadata) VALUES ($1, $2, $3, $4, $5, $5, '{}')",
    ["note-1", "Kick-off", "Scope and owners.", "project-atlas", now],
  );
  await execute(
    app,
    "INSERT INTO framework_instances (id, template_id, project_id, title, created_at, updated_at) VALUES ($1, 'template-swot', $2, $3, $4, $4)",
    ["framework-1", "project-atlas", "Market SWOT", now],
  );
  await execute(
    app,
    "INSERT INTO framework_sections (id, instance_id, section_key, content, sort_order, created_at, updated_at) VALUES ($1, $2, $3, $4, 0, $5, $5)",
    ["section-1", "framework-1", "strengths.advantages", "A strong brand and a loyal community.", now],
  );
  for (const [id, title, status, due] of [
    ["task-1", "Sign the supplier contract", "todo", "2020-01-06"],
    ["task-2", "Book the launch venue", "in_progress", "2020-02-03"],
    ["task-3", "Approve the budget", "blocked", null],
  ]) {
    await execute(
      app,
      "INSERT INTO tasks (id, project_id, title, status, due_date, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $6)",
      [id, "project-atlas", title, status, due, now],
    );
  }
}

// The count on the title bar's notifications button ("" without one), or null
// while the page is (re)loading and the button is not drawn yet.
const attentionText = (driver) =>
  driver.executeScript(
    "return document.querySelector('button[aria-label=\"Open notifications panel\"]')?.innerText ?? null",
  );
const panelText = (driver) =>
  driver.executeScript("return document.querySelector('[role=dialog][aria-label=Notifications]')?.innerText ?? ''");

describe("the notifications panel", () => {
  let stopWindowManager;
  let app;
  const home = privateHome();
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  it(
    "counts overdue and blocked tasks, clears them and keeps them cleared after a relaunch",
    { timeout: 180000 },
    async () => {
      app = await launchIntoApp({ home });
      await writeFixture(app);
      await app.driver.navigate().refresh();
      const { driver } = app;
      // Two task cards, and the project's unread rule recommendations.
      await waitUntil(async () => (await attentionText(driver))?.trim() === "3", 20000).catch(async () =>
        assert.fail(
          `the title bar shows "${await attentionText(driver)}"; ${await driver.executeScript("return document.body.innerText")}`,
        ),
      );

      await click(driver, notificationsButton);
      await waitFor(driver, byText("2 tasks are overdue"));
      const text = await panelText(driver);
      assert.match(text, /Notifications\s*\(3\)/);
      assert.match(text, /1 task is blocked/);
      assert.match(text, /Tasks\s*2/);
      assert.match(text, /recommendations ready/);
      // The rule recommendations also come as tips, two at most.
      assert.match(text, /Tips\s*2/);
      assert.doesNotMatch(text, /Setup/);
      // Each card and its group header carry the project's own badge, not an empty circle.
      const badges = await driver.executeScript(
        "return [...document.querySelectorAll('[role=dialog][aria-label=Notifications] [role=img][aria-label=Atlas]')].map((badge) => badge.closest('button') ? 'card' : 'header')",
      );
      assert.deepEqual([...new Set(badges)].sort(), ["card", "header"]);
      await pause(300);
      screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "tavorin-notifications-panel.png"));

      await click(driver, byButton("Clear all"));
      await waitFor(driver, byText("Notifications cleared"));
      await waitUntil(async () => (await attentionText(driver))?.trim() === "");
      await pause(300);
      const shown = await findWindow("^Tavorin$");
      screenshotWindow(shown, path.join(shots, "tavorin-notifications-cleared.png"));
      // Closed as the user closes it: ended by the driver instead, the window
      // could go before its storage had written the dismissals down.
      const pid = windowPid(shown);
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await closeByButton(app, pid);
      await app.close();

      app = await launchIntoApp({ home });
      await click(app.driver, notificationsButton);
      await waitFor(app.driver, byText("Notifications cleared"));
      assert.equal((await attentionText(app.driver))?.trim(), "");

      // A third overdue task changes the card's signature, so the card returns.
      await execute(
        app,
        "INSERT INTO tasks (id, project_id, title, status, due_date) VALUES ('task-4', 'project-atlas', 'Print the flyers', 'todo', '2020-03-02')",
        [],
      );
      await app.driver.navigate().refresh();
      // The new task is also a new rule recommendation, so that card returns as well.
      await waitUntil(async () => (await attentionText(app.driver))?.trim() === "2", 20000).catch(async () =>
        assert.fail(`the title bar shows "${await attentionText(app.driver)}"`),
      );
      await click(app.driver, notificationsButton);
      await waitFor(app.driver, byText("3 tasks are overdue"));
      assert.doesNotMatch(await panelText(app.driver), /blocked/);
    },
  );
});
