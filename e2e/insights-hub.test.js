// The insights hub in the real window: the sidebar's Zivezed opens it across
// all work, a task due today reads "Due today" (not overdue), "Complete" marks
// it done in the workspace database and "Defer +1 day" moves another task's due
// day by one (screenshots before and after).
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp } from "./harness.js";
import { click, findWindow, screenshotWindow, startWindowManager, waitFor, waitUntil } from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const pad = (n) => String(n).padStart(2, "0");
const day = (offset) => {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
};

async function sql(app, query, bindValues = [], command = "workspace_db_execute") {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

const storedTask = async (app, id) => (await sql(app, "SELECT status, due_date FROM tasks WHERE id = $1", [id], "workspace_db_select"))[0];
const priority = (title) => By.xpath(`//section[@aria-label="Today's Priorities"]//li[@aria-label=${JSON.stringify(title)}]`);
const inPriority = (title, xpath) => By.xpath(`//section[@aria-label="Today's Priorities"]//li[@aria-label=${JSON.stringify(title)}]${xpath}`);

describe("the insights hub in the window", () => {
  let app;
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
    app = await launchIntoApp();
    const now = new Date().toISOString();
    await sql(app,
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', 'A new harbour', 'active', 'standard', $1, $1, '{}')",
      [now]);
    const item = (id, title, priorityName, due) => sql(app,
      "INSERT INTO tasks (id, project_id, title, description, status, priority, owner, due_date, sort_order, metadata) VALUES ($1, 'p1', $2, '', 'todo', $3, 'Ana', $4, 0, '{}')",
      [id, title, priorityName, due]);
    await item("t-today", "Pour the quay", "high", day(0));
    await item("t-later", "Paint the cranes", "medium", day(4));
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  it("shows a task due today as due today, completes it and defers another by a day", { timeout: 120000 }, async () => {
    const { driver } = app;
    await click(driver, By.xpath("//nav[@aria-label='Quick controls']//button[.//span[normalize-space()='Zivezed']]"), 30000);
    await waitFor(driver, By.xpath("//h1[starts-with(normalize-space(), 'Zivezed')]"), 30000);
    await waitFor(driver, inPriority("Pour the quay", "//span[normalize-space()='Due today']"), 20000);
    await waitFor(driver, inPriority("Paint the cranes", "//span[normalize-space()='Due in 4 days']"));
    assert.match(await driver.getCurrentUrl(), /\/insights(\?|$)/);
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-hub-priorities.png"));

    await click(driver, inPriority("Paint the cranes", "//button[normalize-space()='Defer +1 day']"));
    await waitFor(driver, inPriority("Paint the cranes", "//span[normalize-space()='Due in 5 days']"), 20000);
    assert.equal((await storedTask(app, "t-later")).due_date, day(5));

    await click(driver, inPriority("Pour the quay", "//button[normalize-space()='Complete']"));
    await waitUntil(async () => (await storedTask(app, "t-today")).status === "done", 20000);
    await waitUntil(async () => (await driver.findElements(priority("Pour the quay"))).length === 0, 20000);
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-hub-after-actions.png"));

    const cards = await waitFor(driver, By.css("select[aria-label='Cards']"));
    await cards.sendKeys("Momentum");
    await waitFor(driver, By.xpath("//section[@aria-label='Momentum']//div[dt[normalize-space()='Completed']]/dd[normalize-space()='1']"), 20000);
  });
});
