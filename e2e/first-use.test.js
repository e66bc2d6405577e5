// What a new user meets in the real window: Home with the workspace XP bar,
// the progression card and the reward vault; the New project dialog closing on
// Escape until something is typed and offering the icons the user's level
// unlocked; a momentum project's section with the momentum strip and the
// reason a disabled button waits; a project tree and an account menu without
// entries that open "Page not found"; a Gantt chart that offers the project's
// dated tasks held by the board, and a create dialog that fits the window; the
// overview's artifact preview and link, the visits it records and About's
// logo; the palette above the notifications panel; an available update
// reaching the notifications, the title bar and the account menu.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { makeSigningKey, startReleaseHost } from "../testing/node/fake-release-host.js";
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
const pageText = (driver) => driver.executeScript("return document.body.innerText");
const dialogNamed = (name) => By.xpath(`//*[@role='dialog'][.//h2[normalize-space()='${name}']]`);
const gone = async (driver, locator) => waitUntil(async () => (await driver.findElements(locator)).length === 0);

async function sql(app, query, bindValues = [], command = "workspace_db_execute") {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

async function shot(name) {
  await pause(400);
  screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, name));
}

describe("what a new user meets", () => {
  let stopWindowManager;
  let app;
  before(async () => {
    stopWindowManager = await startWindowManager();
    app = await launchIntoApp({ home: privateHome() });
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  it(
    "shows the workspace XP bar on Home with its toggle, the progression card and the vault",
    { timeout: 120000 },
    async () => {
      const { driver } = app;
      await driver.get("app://localhost/home");
      const bar = By.css("[role=progressbar][aria-label='Workspace level 1 progress']");
      await waitFor(driver, bar, 20000);
      await waitFor(driver, By.css("section[aria-label='User Progression']"), 20000);
      await waitFor(driver, By.css("section[aria-label='Reward Vault']"), 20000);
      const text = await pageText(driver);
      assert.match(text, /Momentum Points: 0/);
      assert.match(text, /Spend Momentum Points on XP boosts and streak protection\./);
      assert.ok(
        (
          await driver.findElements(
            By.xpath("//section[@aria-label='Reward Vault']//button[normalize-space()='Redeem']"),
          )
        ).length > 0,
      );
      await shot("first-use-home-progress.png");

      await click(driver, byButton("Hide Progress Bar"));
      await gone(driver, bar);
      await click(driver, byButton("Show Progress Bar"));
      await waitFor(driver, bar);
    },
  );

  it(
    "closes an untouched dialog on Escape, keeps a typed one, and shows a momentum section's strip and waiting reasons",
    { timeout: 180000 },
    async () => {
      const { driver } = app;
      await click(driver, byButton("Create new project"));
      await waitFor(driver, dialogNamed("New project"));
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await gone(driver, dialogNamed("New project"));

      // A user at level 3 is offered the icons that level unlocked.
      await sql(app, "UPDATE progression_profiles SET level = 3, sub_rank = 1 WHERE scope = 'user'");
      await driver.navigate().refresh();
      await click(driver, byButton("Create new project"), 20000);
      await driver.findElement(By.css("input[aria-label='Project name']")).sendKeys("Orbit");
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await pause(300);
      assert.equal((await driver.findElements(dialogNamed("New project"))).length, 1, "a typed name survives Escape");
      await click(driver, byButton("Next"));
      await click(driver, By.xpath("//button[@role='radio'][.//span[normalize-space()='Momentum']]"));
      await click(driver, byButton("Next"));
      await waitFor(driver, byText("Icon Effect"));
      const icons = await driver.findElements(By.css("[role=dialog] [role=radiogroup][aria-label=Icon] [role=radio]"));
      assert.equal(icons.length, 22, "rank 7 unlocks 10 + 6 x 2 icons");
      await click(driver, byButton("Create project"));
      await waitUntil(async () => /\/projects\/project-[0-9a-f-]+$/.test(await driver.getCurrentUrl()), 20000);
      const projectId = (await driver.getCurrentUrl()).split("/").pop();

      // The tree offers the built sections, each opening its page.
      const tree = By.css(`[role=group][aria-label='Orbit folders']`);
      await waitFor(driver, tree, 20000);
      const folders = await driver.executeScript(
        "return document.querySelector(\"[role=group][aria-label='Orbit folders']\").textContent",
      );
      assert.match(folders, /Strategy/);
      assert.match(folders, /Insights/);

      await driver.get(`app://localhost/projects/${projectId}/planning`);
      await waitFor(driver, byText("Strategy Workspace"), 20000);
      await waitFor(driver, By.css("main [role=progressbar][aria-label='Level 1 progress']"), 20000);
      await waitFor(driver, byText("Fill out Intent, Situation, and Gaps & Needs before refining."));
      await shot("first-use-momentum-section.png");

      // The account menu leads only to pages that exist.
      await click(driver, By.css("[data-tour-id='local-workspace'] button[aria-haspopup=menu]"));
      const menu = await waitFor(driver, By.css("[role=menu][aria-label='Account menu']"));
      const entries = await menu.getText();
      assert.match(entries, /Settings/);
      assert.match(entries, /Account/);
      assert.doesNotMatch(entries, /Sync status/);
      await driver.actions().sendKeys(Key.ESCAPE).perform();
    },
  );

  it("offers a Gantt chart the project's dated tasks that only the board holds", { timeout: 120000 }, async () => {
    const { driver } = app;
    const now = new Date().toISOString();
    const artifact = (id, type, title) => ({ id, type, title, description: "", createdAt: now });
    await sql(
      app,
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p-gantt', 'Apollo', '', 'active', 'standard', $1, $1, $2)",
      [
        now,
        JSON.stringify({
          actionItems: [artifact("board", "kanban_board", "Roadmap"), artifact("chart", "gantt_chart", "Launch plan")],
        }),
      ],
    );
    for (const [id, title, start, due] of [
      ["t1", "Design review", "2026-03-02", "2026-03-06"],
      ["t2", "Build the lander", "2026-03-09", "2026-03-20"],
    ]) {
      await sql(
        app,
        "INSERT INTO tasks (id, project_id, title, description, status, priority, owner, start_date, due_date, sort_order, metadata) VALUES ($1, 'p-gantt', $2, '', 'todo', 'medium', '', $3, $4, 1, $5)",
        [id, title, start, due, JSON.stringify({ appliedArtifactIds: ["board"] })],
      );
    }
    await driver.get("app://localhost/projects/p-gantt/actions/chart");
    await waitFor(driver, byText("No tasks are applied to this chart"), 30000);
    await shot("first-use-gantt-unapplied.png");
    await click(driver, byButton("Apply 2 dated tasks to this chart"));
    await waitFor(driver, By.css("[role=row][data-task-id=t2]"), 20000);
    const stored = await sql(
      app,
      "SELECT id, metadata FROM tasks WHERE project_id = 'p-gantt' ORDER BY id",
      [],
      "workspace_db_select",
    );
    assert.deepEqual(
      stored.map((row) => JSON.parse(row.metadata).appliedArtifactIds),
      [
        ["board", "chart"],
        ["board", "chart"],
      ],
    );
    await shot("first-use-gantt-applied.png");

    // The create dialog fits the window and, untouched, closes on Escape.
    await click(driver, byButton("Add Task"));
    const create = dialogNamed("Create task");
    await waitFor(driver, create);
    const fits = await driver.executeScript(`
      const box = document.querySelector("[role=dialog]").getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;`);
    assert.equal(fits, true, "the dialog lies inside the window");
    // Its button stays in view while the form scrolls under it.
    const add = await driver.findElement(By.xpath("//*[@role='dialog']//button[normalize-space()='Add task']"));
    const inView = () =>
      driver.executeScript(
        `
      const b = arguments[0].getBoundingClientRect();
      return b.top >= 0 && b.bottom <= window.innerHeight && document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2) === arguments[0];`,
        add,
      );
    assert.equal(await inView(), true, "the button shows before scrolling");
    await driver.executeScript("arguments[0].closest('[role=dialog] > div:last-child').scrollTop = 10000", add);
    assert.equal(await inView(), true, "the button shows after scrolling");
    await shot("first-use-create-task.png");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(driver, create);
  });

  it(
    "previews and opens an artifact from the overview, records the visits and shows the logo on About",
    { timeout: 120000 },
    async () => {
      const { driver } = app;
      await driver.get("app://localhost/projects/p-gantt");
      const entry = By.css("a[href='/projects/p-gantt/actions/chart']");
      await waitFor(driver, entry, 30000);
      await waitFor(driver, By.css("ul[aria-label='Scheduled tasks']"));
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", await driver.findElement(entry));
      assert.match(
        await driver.findElement(entry).getAttribute("textContent"),
        /Design review2026-03-02 → 2026-03-06Build the lander/,
      );
      await shot("first-use-overview-artifacts.png");
      await click(driver, entry);
      await waitUntil(async () => (await driver.getCurrentUrl()).endsWith("/projects/p-gantt/actions/chart"));

      await driver.get("app://localhost/home");
      await waitFor(driver, By.xpath("//*[contains(normalize-space(), 'Project overview')]"), 20000);
      await waitFor(driver, By.xpath("//*[contains(normalize-space(), 'Launch plan artifact')]"));

      await driver.get("app://localhost/about");
      const logo = await waitFor(driver, By.css("main img[src='/tavorin_logo.png']"), 20000);
      assert.ok(
        await driver.executeScript("return arguments[0].complete && arguments[0].naturalWidth > 0", logo),
        "the logo loaded",
      );
      await shot("first-use-about.png");
    },
  );

  it(
    "opens the palette above the notifications panel and lets Escape close the palette alone",
    { timeout: 120000 },
    async () => {
      const { driver } = app;
      await driver.get("app://localhost/home");
      await click(driver, byButton("Open notifications panel"), 20000);
      const panel = By.css("[role=dialog][aria-label=Notifications]");
      await waitFor(driver, panel);
      await driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
      const palette = By.css("[role=dialog][aria-label='Command palette']");
      await waitFor(driver, palette);
      const onTop = await driver.executeScript(`
      const box = document.querySelector("[role=dialog][aria-label='Command palette']").getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + 10);
      return Boolean(hit?.closest("[aria-label='Command palette']"));`);
      assert.equal(onTop, true, "the palette lies above the panel");
      await shot("first-use-palette-over-panel.png");
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await gone(driver, palette);
      assert.equal((await driver.findElements(panel)).length, 1);
    },
  );
});

describe("an available update", () => {
  let stopWindowManager;
  let host;
  let work;
  before(async () => {
    stopWindowManager = await startWindowManager();
    host = await startReleaseHost();
    work = mkdtempSync(path.join(tmpdir(), "tavorin-first-use-"));
  });
  after(async () => {
    await host?.close();
    await stopWindowManager?.();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it(
    "reaches the notifications, the title bar's About link and the account menu's About entry",
    { timeout: 120000 },
    async () => {
      host.host("/desktop/latest.json", {
        version: "9.9.9",
        notes: "Newer.",
        pub_date: "2026-12-01T10:00:00Z",
        platforms: {
          "linux-x86_64": {
            url: `${host.baseUrl}/tavorin-9.9.9.tar.gz`,
            signature: Buffer.from("unsigned").toString("base64"),
          },
        },
      });
      const app = await launchIntoApp({
        home: privateHome(),
        extraEnv: {
          TAVORIN_UPDATER_ENDPOINT: `${host.baseUrl}/desktop/latest.json`,
          TAVORIN_UPDATER_PUBKEY: makeSigningKey(work).setting,
          TAVORIN_UPDATER_CA_BUNDLE: host.caBundle,
        },
      });
      try {
        const { driver } = app;
        // A described project with a note: its setup and insight reminders outrank
        // the update card, and the panel shows eight.
        const now = new Date().toISOString();
        await sql(
          app,
          "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Atlas', 'Harbour planning', 'active', 'standard', $1, $1, '{}')",
          [now],
        );
        await sql(
          app,
          "INSERT INTO notes (id, title, content, project_id) VALUES ('n1', 'Berths', 'Quay lengths.', 'p1')",
          [],
        );
        await driver.get("app://localhost/home");
        await waitUntil(() => host.requests.includes("/desktop/latest.json"), 30000);
        await click(driver, By.css("[data-tour-id='local-workspace'] button[aria-haspopup=menu]"), 20000);
        await waitFor(driver, By.xpath("//*[@role='menu']//button[.//span[normalize-space()='Update']]"), 20000);
        await waitFor(driver, By.css("header a[aria-label='About — update available']"));
        await shot("first-use-update-menu.png");
        await driver.actions().sendKeys(Key.ESCAPE).perform();

        await click(driver, byButton("Open notifications panel"));
        // The card, not the background toast that also says so.
        await waitFor(
          driver,
          By.xpath(
            "//*[@role='dialog'][@aria-label='Notifications']//*[normalize-space()='A newer version of Tavorin is ready to install.']",
          ),
          30000,
        );
        await shot("first-use-update-notification.png");
      } finally {
        await app.close();
      }
    },
  );
});
