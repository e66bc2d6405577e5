// Work items in the real window: a Kanban Board created from the actions
// section, tasks added through the toolbar, a card dragged into a custom "QA"
// stack (its row moves to In Progress and remembers the stack for this board),
// a blocked task dragged within In Progress that stays blocked, and a risk
// register whose matrix counts a risk; screenshots of the board and matrix.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Origin } from "selenium-webdriver";
import { launchIntoApp } from "./harness.js";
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

async function sql(app, command, query, bindValues = []) {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}
const select = (app, query, bindValues) => sql(app, "workspace_db_select", query, bindValues);

async function taskRow(app, title) {
  const [row] = await select(app, "SELECT status, sort_order, metadata FROM tasks WHERE title = $1", [title]);
  return row ? { ...row, metadata: JSON.parse(row.metadata) } : undefined;
}

async function artifactsOf(app) {
  const [row] = await select(app, "SELECT metadata FROM projects WHERE id = 'p1'");
  return JSON.parse(row.metadata).actionItems ?? [];
}

// The selected tab of the strip, named by the page it shows.
const activeTab = (title) =>
  By.xpath(`//div[@role='tablist']//*[@role='tab'][@aria-selected='true'][normalize-space()='${title}']`);
const byField = (label, tag = "input") =>
  By.xpath(`//div[@role='dialog']//label[contains(normalize-space(), '${label}')]//${tag}`);

// The page may still be replacing its first render; a field lost with it is
// found again.
async function typeInto(driver, locator, text) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      const field = await waitFor(driver, locator);
      await field.clear();
      await field.sendKeys(text);
      if ((await field.getAttribute("value")) === text) return;
    } catch (error) {
      if (error.name !== "StaleElementReferenceError") throw error;
    }
    if (attempt >= 5) throw new Error(`Could not type ${text} into ${locator}`);
    await pause(200);
  }
}

// The driver may report a node that went away while it looked as stale; the
// next look then answers.
const noDialog = (driver) => async () => {
  try {
    return (await driver.findElements(By.css("div[role=dialog]"))).length === 0;
  } catch (error) {
    if (error.name === "StaleElementReferenceError") return false;
    throw error;
  }
};

async function addTask(driver, title) {
  await click(driver, By.xpath("//div[@role='toolbar']//button[normalize-space()='Task']"));
  await click(driver, By.xpath("//button[@role='menuitem'][normalize-space()='Create Task']"));
  await typeInto(driver, byField("Task name"), title);
  await click(driver, byButton("Add task"));
  await waitUntil(noDialog(driver));
  await waitFor(driver, By.xpath(`//article[@aria-label='${title}']`));
}

// Presses a drag handle, passes the 8-pixel start and moves onto the target's
// point in small steps, as a hand would.
async function drag(driver, handle, to) {
  const from = await handle.getRect();
  const start = { x: Math.round(from.x + from.width / 2), y: Math.round(from.y + from.height / 2) };
  await driver.actions().move({ origin: handle }).press().perform();
  const steps = 12;
  for (let step = 1; step <= steps; step += 1) {
    const x = Math.round(start.x + ((to.x - start.x) * step) / steps);
    const y = Math.round(start.y + ((to.y - start.y) * step) / steps);
    await driver.actions().move({ origin: Origin.VIEWPORT, x, y }).perform();
  }
  await pause(200);
  await driver.actions().release().perform();
}

describe("work items", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it("moves cards into a custom stack and keeps a blocked task blocked", { timeout: 240000 }, async () => {
    const app = await launchIntoApp();
    try {
      const now = new Date().toISOString();
      await sql(
        app,
        "workspace_db_execute",
        "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
        [now],
      );
      for (const [id, title, status, order] of [
        ["t-busy", "Pour concrete", "in_progress", 1000],
        ["t-blocked", "Order steel", "blocked", 2000],
      ]) {
        await sql(
          app,
          "workspace_db_execute",
          "INSERT INTO tasks (id, project_id, title, status, sort_order, created_at, updated_at, metadata) VALUES ($1, 'p1', $2, $3, $4, $5, $5, '{}')",
          [id, title, status, order, now],
        );
      }
      const { driver } = app;
      await driver.navigate().refresh();
      await click(driver, byButton("Expand Harbour"));
      await click(driver, By.xpath("//a[starts-with(normalize-space(), 'Artifacts')]"));
      await waitFor(driver, byText("Artifacts Workspace"));
      await waitFor(driver, byText("No artifacts yet"));
      await click(driver, byButton("Create Artifact"));
      await waitFor(driver, By.xpath("//button[@role='radio'][@aria-checked='true'][contains(., 'Kanban Board')]"));
      await click(driver, byButton("Create artifact"));
      await waitFor(driver, By.xpath("//h1[normalize-space()='Kanban Board']"));
      // The tab used to read "Artifact" whatever the board was called.
      await waitFor(driver, activeTab("Kanban Board"));
      const [board] = await artifactsOf(app);
      assert.equal(board.type, "kanban_board");

      await addTask(driver, "Write tests");
      await addTask(driver, "Review drawings");
      const written = await taskRow(app, "Write tests");
      assert.equal(written.status, "todo");
      assert.deepEqual(written.metadata.appliedArtifactIds, [board.id]);

      await click(driver, By.xpath("//div[@role='toolbar']//button[normalize-space()='Kanban']"));
      await click(driver, By.xpath("//button[@role='menuitem'][normalize-space()='Add Stack to Kanban']"));
      await driver
        .findElement(
          By.xpath("//div[@role='dialog']//label[contains(., 'Parent stack')]//select/option[@value='in_progress']"),
        )
        .click();
      await typeInto(driver, byField("Stack name"), "QA");
      await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Add Stack']"));
      const qaStack = await waitFor(driver, By.css("section[aria-label='QA stack']"));
      await waitUntil(async () => (await artifactsOf(app))[0].metadata.kanbanColumns.length === 4);
      const qa = (await artifactsOf(app))[0].metadata.kanbanColumns.find((column) => column.title === "QA");
      assert.equal(qa.parentStatus, "in_progress");

      // The stack's own Add Task starts the form under its parent status; it
      // used to start at To Do, so the task landed in another stack.
      await click(driver, By.xpath("//section[@aria-label='QA stack']//button[normalize-space()='Add Task']"));
      assert.equal(await (await waitFor(driver, byField("Status", "select"))).getAttribute("value"), "in_progress");
      await typeInto(driver, byField("Task name"), "Inspect welds");
      await click(driver, byButton("Add task"));
      await waitUntil(noDialog(driver));
      await waitFor(driver, By.xpath("//section[@aria-label='QA stack']//article[@aria-label='Inspect welds']"));
      const welds = await taskRow(app, "Inspect welds");
      assert.equal(welds.status, "in_progress");
      assert.deepEqual(welds.metadata.kanbanStackAssignments, { [board.id]: qa.id });

      const qaRect = await qaStack.getRect();
      await drag(driver, await driver.findElement(byButton("Drag Write tests")), {
        x: qaRect.x + qaRect.width / 2,
        y: qaRect.y + 60,
      });
      await waitUntil(
        async () => (await taskRow(app, "Write tests")).metadata.kanbanStackAssignments?.[board.id] === qa.id,
        15000,
      ).catch(async () => assert.fail(JSON.stringify(await taskRow(app, "Write tests"))));
      assert.equal((await taskRow(app, "Write tests")).status, "in_progress");
      await waitFor(driver, By.xpath("//section[@aria-label='QA stack']//article[@aria-label='Write tests']"));

      // Onto the other card of In Progress: a reorder under the same parent status.
      const busy = await (await driver.findElement(By.xpath("//article[@aria-label='Pour concrete']"))).getRect();
      await drag(driver, await driver.findElement(byButton("Drag Order steel")), {
        x: busy.x + busy.width / 2,
        y: busy.y + busy.height / 2,
      });
      await waitUntil(async () => (await taskRow(app, "Order steel")).sort_order < 1000, 15000).catch(async () =>
        assert.fail(JSON.stringify(await taskRow(app, "Order steel"))),
      );
      const blocked = await taskRow(app, "Order steel");
      assert.equal(blocked.status, "blocked");
      assert.equal(blocked.metadata.kanbanStackAssignments[board.id], "in_progress");
      await waitUntil(async () => {
        const titles = await driver.findElements(By.xpath("//section[@aria-label='In Progress stack']//article"));
        return (
          (await Promise.all(titles.map((card) => card.getAttribute("aria-label")))).join("|") ===
          "Order steel|Pour concrete"
        );
      });
      const window = await findWindow("^Tavorin$");
      await pause(300);
      screenshotWindow(window, path.join(shots, "work-items-kanban.png"));

      await click(driver, By.xpath("//a[starts-with(normalize-space(), 'Artifacts')]"));
      await click(driver, byButton("Create Artifact"));
      await click(driver, By.xpath("//button[@role='radio'][contains(., 'Risk Register')]"));
      await click(driver, byButton("Create artifact"));
      await waitFor(driver, By.xpath("//h1[normalize-space()='Risk Register']"));
      await waitFor(driver, activeTab("Risk Register"));
      await click(driver, By.xpath("//div[@role='toolbar']//button[normalize-space()='Risk']"));
      await click(driver, By.xpath("//button[@role='menuitem'][normalize-space()='Create Risk']"));
      await typeInto(driver, byField("Risk name"), "Crane delay");
      await driver
        .findElement(
          By.xpath("//div[@role='dialog']//label[normalize-space(text())='Impact']//select/option[@value='major']"),
        )
        .click();
      await driver
        .findElement(
          By.xpath(
            "//div[@role='dialog']//label[normalize-space(text())='Likelihood']//select/option[@value='likely']",
          ),
        )
        .click();
      await click(driver, byButton("Add risk"));
      await waitFor(driver, By.xpath("//td[@data-rating='Very High'][@data-count='1']"));
      const [risk] = await select(
        app,
        "SELECT impact_score, effort_points, metadata FROM tasks WHERE title = 'Crane delay'",
      );
      assert.equal(risk.impact_score, 7);
      assert.equal(risk.effort_points, 4);
      assert.equal(JSON.parse(risk.metadata).initialRiskRating, "Very High");
      await pause(300);
      screenshotWindow(window, path.join(shots, "work-items-risk-matrix.png"));
    } finally {
      await app.close();
    }
  });
});
