// Long lists in the real window: a project of 1,500 tasks and 300 notes. The
// kanban stack draws its first twenty cards; the Gantt chart, the knowledge
// list and the project tree's knowledge folder draw a screenful at a time and
// the Gantt chart a hundred rows; each draws more as the reader scrolls to the
// end of what is drawn, and a card far down the stack is still reached and
// opened.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp } from "./harness.js";
import { findWindow, screenshotWindow, startWindowManager, waitFor, waitUntil } from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const tasks = 1500;
const notes = 300;

async function seed(app) {
  const batch = async (statements) => {
    const answer = await app.invoke("workspace_db_execute_batch", { statements });
    assert.equal(answer.ok, true, JSON.stringify(answer));
  };
  const now = new Date().toISOString();
  const artifact = (id, type, title) => ({ id, type, title, description: title, createdAt: now });
  await batch([
    {
      query:
        "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, $2)",
      bindValues: [
        now,
        JSON.stringify({
          actionItems: [artifact("board", "kanban_board", "Board"), artifact("gantt", "gantt_chart", "Schedule")],
        }),
      ],
    },
  ]);
  await batch(
    Array.from({ length: tasks }, (_, i) => ({
      query:
        "INSERT INTO tasks (id, project_id, title, status, start_date, due_date, sort_order, created_at, updated_at, metadata) VALUES ($1, 'p1', $2, 'todo', '2026-03-01', '2026-03-09', $3, $4, $4, '{\"dateMode\":\"range\"}')",
      bindValues: [`task-${i}`, `Task ${String(i).padStart(4, "0")}`, i, now],
    })),
  );
  await batch(
    Array.from({ length: notes }, (_, i) => ({
      query:
        "INSERT INTO notes (id, project_id, title, content, created_at, updated_at) VALUES ($1, 'p1', $2, 'text', $3, $3)",
      bindValues: [`note-${i}`, `Note ${String(i).padStart(4, "0")}`, now],
    })),
  );
}

const count = async (driver, css) => (await driver.findElements(By.css(css))).length;

// Scrolls the last drawn entry into view until `css` counts more than `shown`.
async function scrollForMore(driver, css, shown) {
  await waitUntil(async () => {
    await driver.executeScript(
      `const all = document.querySelectorAll(arguments[0]); all[all.length - 1]?.scrollIntoView({ block: "end" });`,
      css,
    );
    return (await count(driver, css)) > shown;
  }, 20000);
  return count(driver, css);
}

describe("long lists in the window", () => {
  let app;
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
    app = await launchIntoApp();
    await seed(app);
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  it(
    "draws a stack of 1,500 cards twenty at a time and still opens a card from far down",
    { timeout: 180000 },
    async () => {
      const { driver } = app;
      await driver.get("app://localhost/projects/p1/actions/board");
      const cards = "section[aria-label='To Do stack'] article[data-task-id]";
      await waitFor(driver, By.css(cards), 30000);
      assert.equal(
        await driver
          .findElement(By.css("section[aria-label='To Do stack'] [aria-label$=' tasks']"))
          .getAttribute("aria-label"),
        `${tasks} tasks`,
      );
      assert.equal(await count(driver, cards), 20);
      let more = await scrollForMore(driver, cards, 20);
      assert.ok(more >= 40 && more < tasks, `${more} cards after one scroll`);
      screenshotWindow(await findWindow("Tavorin"), path.join(shots, "long-lists-kanban.png"));

      // A card of the second hundred, reached by scrolling on, opens its editor like any other.
      while (more <= 150) more = await scrollForMore(driver, cards, more);
      await driver
        .findElement(By.xpath("//article[@data-task-id='task-150']//button[normalize-space()='Task 0150']"))
        .click();
      await waitFor(driver, By.xpath("//div[@role='dialog']//*[contains(normalize-space(), 'Task 0150')]"), 15000);
    },
  );

  // The window's engine paints a blurred shadow in software on every repaint
  // of its element: a page of cards with soft shadows took 150-250 ms a frame.
  it("draws the board's cards and the overview's stacks without blurred shadows", { timeout: 60000 }, async () => {
    const { driver } = app;
    const blurred = () =>
      driver.executeScript(`
        const found = [];
        for (const element of document.querySelectorAll("*")) {
          const shadow = getComputedStyle(element).boxShadow;
          if (!shadow || shadow === "none") continue;
          for (const one of shadow.split(/,(?![^(]*\\))/)) {
            if (/rgba\\([^)]*,\\s*0\\)/.test(one)) continue;
            const lengths = one.replace(/rgba?\\([^)]*\\)/, "").match(/-?[\\d.]+px/g) ?? [];
            if (parseFloat(lengths[2] ?? "0") > 0) found.push(element.tagName + "." + String(element.className).slice(0, 60));
          }
        }
        return found;`);
    await driver.get("app://localhost/projects/p1/actions/board");
    await waitFor(driver, By.css("article[data-task-id]"), 30000);
    assert.deepEqual(await blurred(), []);
    await driver.get("app://localhost/projects/p1");
    await waitFor(driver, By.css("nav[aria-label='Project sections']"), 30000);
    await waitFor(driver, By.css("section.group\\/stack"), 30000);
    assert.deepEqual(await blurred(), []);
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "long-lists-overview.png"));
  });

  it("draws the Gantt chart's rows and the knowledge lists a step at a time", { timeout: 180000 }, async () => {
    const { driver } = app;
    await driver.get("app://localhost/projects/p1/actions/gantt");
    const rows = "[role=row][data-task-id]";
    await waitFor(driver, By.css(rows), 30000);
    assert.equal(await count(driver, rows), 100);
    assert.ok((await scrollForMore(driver, rows, 100)) >= 200);

    await driver.get("app://localhost/projects/p1/knowledge");
    const items = "ul[aria-label='Knowledge items'] > li:not([data-growing-list-marker])";
    await waitFor(driver, By.css(items), 30000);
    // Thirty rows a step; a step whose end is still in view is followed by
    // the next at once, so the first view holds a few steps, never all.
    const firstItems = await count(driver, items);
    assert.ok(firstItems % 30 === 0 && firstItems < notes, `the knowledge list first drew ${firstItems} rows`);
    assert.ok((await scrollForMore(driver, items, firstItems)) >= firstItems + 30);

    // The project tree opens the knowledge folder beside the page; it too
    // draws the notes a step (forty) at a time, not all of them at once.
    const treeNotes = "a[href^='/projects/p1/knowledge/note/']";
    await waitFor(driver, By.css(treeNotes), 30000);
    const firstNotes = await count(driver, treeNotes);
    assert.ok(firstNotes % 40 === 0 && firstNotes < notes, `the tree first drew ${firstNotes} notes`);
    assert.ok((await scrollForMore(driver, treeNotes, firstNotes)) >= firstNotes + 40);
  });
});
