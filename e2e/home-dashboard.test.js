// The home dashboard in the real window over a fixture workspace: the default
// two stacks with their cards filled from the projects and tasks (screenshot),
// and a stack resized by its corner and dragged before the other keeps both
// changes across a relaunch.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Origin } from "selenium-webdriver";
import { launchApp, launchIntoApp, privateHome } from "./harness.js";
import {
  byButton,
  byHeading,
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
const dayMs = 86_400_000;
const isoDaysAgo = (days) => new Date(Date.now() - days * dayMs).toISOString();
const localDay = (offset) => {
  const date = new Date(Date.now() + offset * dayMs);
  return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
};

async function execute(app, query, bindValues) {
  const answer = await app.invoke("workspace_db_execute", { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
}

async function seed(app) {
  const projects = [
    ["p-apollo", "Apollo", "Moon landing programme", "active", 1, { icon: "rocket", color: "indigo" }],
    ["p-borealis", "Borealis", "Northern wind farm", "active", 30, { icon: "globe", color: "teal" }],
    ["p-cobalt", "Cobalt", "Battery supply review", "completed", 3, { icon: "briefcase", color: "amber" }],
  ];
  for (const [id, name, description, status, age, metadata] of projects) {
    await execute(
      app,
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ($1, $2, $3, $4, 'standard', $5, $5, $6)",
      [id, name, description, status, isoDaysAgo(age), JSON.stringify(metadata)],
    );
  }
  const tasks = [
    ["t1", "p-apollo", "Fix telemetry link", "in_progress", "critical", localDay(-2), null],
    ["t2", "p-apollo", "Book launch window", "todo", "high", localDay(0), null],
    ["t3", "p-apollo", "Write press kit", "done", "medium", null, isoDaysAgo(1)],
    ["t4", "p-borealis", "Permit from council", "blocked", "high", localDay(3), null],
    ["t5", "p-cobalt", "Audit suppliers", "done", "low", null, isoDaysAgo(2)],
    ["t6", "p-cobalt", "Publish findings", "todo", "medium", localDay(20), null],
  ];
  for (const [id, projectId, title, status, priority, dueDate, completedAt] of tasks) {
    await execute(
      app,
      "INSERT INTO tasks (id, project_id, title, status, priority, due_date, completed_at, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8)",
      [id, projectId, title, status, priority, dueDate, completedAt, isoDaysAgo(4)],
    );
  }
}

const stackShape = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll('[data-stack-id]')].map((stack) => [stack.dataset.stackId, Number(stack.dataset.columnSpan), Number(stack.dataset.rowSpan)])",
  );
const storedShape = async (driver) =>
  JSON.parse((await driver.executeScript("return localStorage.getItem('tavorin-home-dashboard-layout')")) ?? "[]").map(
    (stack) => [stack.id, stack.columnSpan, stack.rowSpan],
  );

async function waitForShape(driver, expected) {
  await waitUntil(async () => JSON.stringify(await stackShape(driver)) === JSON.stringify(expected), 15000).catch(
    async () => assert.deepEqual(await stackShape(driver), expected),
  );
}

// Presses at an element's centre, moves in small steps and lets go.
async function dragBy(driver, element, dx, dy, steps = 12) {
  const rect = await element.getRect();
  const x = Math.round(rect.x + rect.width / 2);
  const y = Math.round(rect.y + rect.height / 2);
  await driver.actions().move({ origin: Origin.VIEWPORT, x, y }).press().perform();
  for (let step = 1; step <= steps; step += 1) {
    await driver
      .actions()
      .move({ origin: Origin.VIEWPORT, x: x + Math.round((dx * step) / steps), y: y + Math.round((dy * step) / steps) })
      .perform();
  }
  await pause(150);
  await driver.actions().release().perform();
}

describe("the home dashboard", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it(
    "shows the default stacks over the workspace and keeps a resize and a drag across a relaunch",
    { timeout: 180000 },
    async () => {
      const home = privateHome();
      let app = await launchIntoApp({ home });
      try {
        await seed(app);
        await app.driver.navigate().refresh();
        const { driver } = app;
        const window = await findWindow("^Tavorin$");
        await waitFor(driver, byHeading("Workspace overview"));
        await waitFor(driver, By.xpath("//*[normalize-space()='2 of 6 tracked tasks complete']"));
        await waitFor(driver, By.xpath("//*[normalize-space()='2 signals']"));
        assert.deepEqual(await stackShape(driver), [
          ["home-dashboard-stack-highlights", 7, 12],
          ["home-dashboard-stack-recent-activity", 5, 12],
        ]);
        assert.deepEqual(await storedShape(driver), await stackShape(driver));
        const columns = await driver.executeScript(
          "return document.querySelector('[data-tour-id=home-dashboard]').dataset.columns",
        );
        await click(driver, byButton("Pause rotation"));
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-home-default.png"));

        assert.equal(columns, "12");
        // One column narrower and three rows taller by the corner.
        const corner = await driver.findElement(
          By.css("[data-stack-id=home-dashboard-stack-recent-activity] [aria-label='Resize card stack']"),
        );
        const grid = await driver.findElement(By.css("[data-tour-id=home-dashboard]")).getRect();
        await dragBy(driver, corner, -Math.round((grid.width - 16 * 11) / 12 + 16), 3 * 32);
        await waitForShape(driver, [
          ["home-dashboard-stack-highlights", 7, 12],
          ["home-dashboard-stack-recent-activity", 4, 15],
        ]);
        const grip = await driver.findElement(
          By.css("[data-stack-id=home-dashboard-stack-recent-activity] [aria-label='Drag to move']"),
        );
        const target = await driver.findElement(
          By.css("[data-stack-id=home-dashboard-stack-highlights] [aria-label='Drag to move']"),
        );
        const from = await grip.getRect();
        const to = await target.getRect();
        await dragBy(driver, grip, Math.round(to.x - from.x), Math.round(to.y - from.y), 16);
        const arranged = [
          ["home-dashboard-stack-recent-activity", 4, 15],
          ["home-dashboard-stack-highlights", 7, 12],
        ];
        await waitForShape(driver, arranged);
        await waitUntil(async () => JSON.stringify(await storedShape(driver)) === JSON.stringify(arranged));

        const pid = windowPid(window);
        await closeByButton(app, pid);
        await app.close();

        app = await launchApp({ home });
        await app.driver.get("app://localhost/home");
        await waitFor(app.driver, byHeading("Workspace overview"));
        await waitForShape(app.driver, arranged);
      } finally {
        await app.close();
      }
    },
  );
});
