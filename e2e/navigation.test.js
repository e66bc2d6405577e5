// The sidebar in the real window: a project created through the "New project"
// dialog survives a relaunch; twelve projects show the first eight and a drag
// rewrites the order of all twelve; Ctrl+K opens the command palette and Escape
// closes it; and how the pane looks expanded and collapsed.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key, Origin } from "selenium-webdriver";
import { launchApp, launchIntoApp, privateHome } from "./harness.js";
import {
  byButton,
  byHeading,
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

const projectRows = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll('section[aria-label=Projects] a')].filter((link) => /^\\/projects\\/[^/]+$/.test(link.getAttribute('href'))).map((link) => link.textContent)",
  );

async function select(app, query, bindValues = []) {
  const answer = await app.invoke("workspace_db_select", { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

describe("the sidebar", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it("creates a project through the dialog and still lists it after a relaunch", { timeout: 120000 }, async () => {
    const home = privateHome();
    let app = await launchIntoApp({ home });
    try {
      const { driver } = app;
      const pid = windowPid(await findWindow("^Tavorin$"));
      await waitFor(driver, byText("Create a project to organize your projects, tasks, and notes."));
      await click(driver, byButton("Create new project"));
      await waitFor(driver, byText("Set up your project in a few quick steps."));
      const next = await driver.findElement(byButton("Next"));
      assert.equal(await next.isEnabled(), false);
      const name = await driver.findElement(By.css("input[aria-label='Project name']"));
      await name.sendKeys("   ");
      assert.equal(await next.isEnabled(), false);
      await name.sendKeys("Apollo launch");
      await click(driver, byButton("Next"));
      await waitFor(driver, byText("Project Experience"));
      await click(driver, byButton("Next"));
      await waitFor(driver, byText("Icon Effect"));
      await click(driver, byButton("Rocket"));
      await click(driver, byButton("Create project"));
      await waitUntil(async () => /\/projects\/project-[0-9a-f-]+$/.test(await driver.getCurrentUrl()));
      await waitUntil(
        async () =>
          (await driver.executeScript("return document.querySelector('main h1, h1')?.innerText")) === "Apollo launch",
      );
      assert.deepEqual(await projectRows(driver), ["Apollo launch"]);
      const [row] = await select(app, "SELECT name, metadata FROM projects");
      assert.equal(row.name, "Apollo launch");
      assert.deepEqual(JSON.parse(row.metadata), {
        sidebarOrder: 0,
        favorite: false,
        icon: "rocket",
        color: "indigo",
        iconEffect: "none",
        momentumStreakActiveWeekdays: [1, 2, 3, 4, 5],
      });
      // Creating the project earned its XP for the workspace.
      await waitUntil(async () =>
        (await select(app, "SELECT action FROM progression_events WHERE scope = 'user' AND status = 'awarded'")).some(
          (event) => event.action === "project_created",
        ),
      );
      // A normal close, so the web view writes its local storage out.
      await closeByButton(app, pid);
      await app.close();

      app = await launchApp({ home });
      await app.driver.get("app://localhost/home");
      await waitFor(app.driver, byHeading("Workspace overview"));
      await waitUntil(async () => (await projectRows(app.driver)).join() === "Apollo launch");
      // The visited project page is remembered in Recents across the relaunch.
      await waitFor(
        app.driver,
        By.xpath("//section[@aria-label='Recents']//button[normalize-space()='Apollo launch']"),
      );
    } finally {
      await app.close();
    }
  });

  describe("with twelve projects", () => {
    let app;
    let window;
    before(async () => {
      app = await launchIntoApp();
      for (let index = 0; index < 12; index += 1) {
        const name = `Project ${String(index + 1).padStart(2, "0")}`;
        const answer = await app.invoke("workspace_db_execute", {
          query:
            "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ($1, $2, '', 'active', 'standard', $3, $3, $4)",
          bindValues: [
            `p${index}`,
            name,
            new Date(Date.UTC(2026, 0, 1, 0, index)).toISOString(),
            JSON.stringify({ sidebarOrder: index }),
          ],
        });
        assert.equal(answer.ok, true, JSON.stringify(answer));
      }
      await app.driver.navigate().refresh();
      await waitFor(app.driver, byText("Project 01"));
      window = await findWindow("^Tavorin$");
    });
    after(async () => app?.close());

    it("shows the first eight and rewrites every order when the third is dragged onto the first", async () => {
      const { driver } = app;
      assert.deepEqual(
        await projectRows(driver),
        Array.from({ length: 8 }, (_, index) => `Project 0${index + 1}`),
      );
      const handle = await driver.findElement(byButton("Reorder Project 03"));
      const target = await driver.findElement(byButton("Reorder Project 01"));
      // Measured before the drag: the rows shift while it runs.
      const from = await handle.getRect();
      const to = await target.getRect();
      const travel = Math.round(to.y - from.y) - 4;
      await driver.actions().move({ origin: handle }).press().perform();
      // Past the 6-pixel start, then onto the first row in small steps.
      const steps = 10;
      for (let step = 1; step <= steps; step += 1) {
        const x = Math.round(from.x + from.width / 2);
        const y = Math.round(from.y + from.height / 2 + (travel * step) / steps);
        await driver.actions().move({ origin: Origin.VIEWPORT, x, y }).perform();
      }
      await pause(150);
      await driver.actions().release().perform();
      const expected = ["p2", "p0", "p1", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"];
      await waitUntil(async () => {
        const rows = await select(app, "SELECT id, metadata FROM projects");
        const order = new Map(rows.map((row) => [row.id, JSON.parse(row.metadata).sidebarOrder]));
        return expected.every((id, index) => order.get(id) === index);
      }, 15000).catch(async () => assert.fail(JSON.stringify(await select(app, "SELECT id, metadata FROM projects"))));
      await waitUntil(async () => (await projectRows(driver))[0] === "Project 03");
    });

    it("opens the command palette with Ctrl+K and closes it with Escape", async () => {
      const { driver } = app;
      const palette = By.css("[role=dialog][aria-label='Command palette']");
      await driver.findElement(By.css("main")).click();
      await driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
      await waitFor(driver, palette);
      await waitFor(driver, byText("Quick actions"));
      const focused = await driver.executeScript("return document.activeElement.getAttribute('aria-label')");
      assert.equal(focused, "Command palette");
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await waitUntil(async () => (await driver.findElements(palette)).length === 0);
    });

    it("looks right expanded and collapsed", async () => {
      const { driver } = app;
      await driver.get("app://localhost/home");
      await waitFor(driver, byHeading("Workspace overview"));
      await click(driver, byButton("Favorite Project 05"));
      await waitFor(driver, By.xpath("//section[@aria-label='Waypoints']//*[normalize-space()='Project 05']"));
      await click(driver, byButton("Expand Project 03"));
      await waitFor(driver, By.xpath("//a[starts-with(normalize-space(),'Knowledge Base')]"));
      await pause(400);
      screenshotWindow(window, path.join(shots, "tavorin-sidebar-expanded.png"));
      await click(driver, byButton("Collapse sidebar"));
      await waitFor(driver, byButton("Expand sidebar"));
      await pause(400);
      screenshotWindow(window, path.join(shots, "tavorin-sidebar-collapsed.png"));
      await click(driver, byButton("Expand sidebar"));
      await waitFor(driver, byButton("Collapse sidebar"));
    });
  });
});
