// A project's page in the real window: a project created in the sidebar opens
// on an empty overview that offers the presets; without a stored layout it
// shows the nine default stacks (screenshot); the grid has one column on a
// 1279-pixel-wide page and twelve on a 1280-pixel one; the edit dialog saves
// the description; deleting needs the exact name and lands on Home with the
// project's rows, file assets, vector rows and overview layout gone.
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byHeading,
  byTab,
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
const name = "Harbour Lights";

async function select(app, query, bindValues = []) {
  const answer = await app.invoke("workspace_db_select", { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

const stackShape = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll('[data-stack-id]')].map((s) => [s.dataset.stackId, Number(s.dataset.columnSpan), Number(s.dataset.rowSpan)])",
  );
const gridColumns = (driver) =>
  driver.executeScript("return document.querySelector('[data-columns]')?.dataset.columns ?? null");
const layoutKey = (projectId) => `tavorin-project-overview-dashboard-layout:${projectId}`;

// Sizes the window so that the page inside is `width` pixels wide.
async function setPageWidth(driver, window, width) {
  for (let attempt = 0; attempt < 5; attempt += 1) {
    const inner = await driver.executeScript("return window.innerWidth");
    if (inner === width) return;
    const geometry = spawnSync("xdotool", ["getwindowgeometry", "--shell", window], { encoding: "utf8" }).stdout;
    const outer = Number(/WIDTH=(\d+)/.exec(geometry)[1]);
    const height = Number(/HEIGHT=(\d+)/.exec(geometry)[1]);
    spawnSync("xdotool", ["windowsize", window, String(outer + width - inner), String(height)]);
    await waitUntil(async () => (await driver.executeScript("return window.innerWidth")) !== inner, 5000).catch(
      () => {},
    );
  }
  assert.equal(await driver.executeScript("return window.innerWidth"), width);
}

describe("the project page", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it("shows the overview, saves the edit dialog and deletes only on the exact name", { timeout: 240000 }, async () => {
    const app = await launchIntoApp();
    try {
      const { driver } = app;
      const window = await findWindow("^Tavorin$");
      spawnSync("xdotool", ["windowsize", window, "1600", "1000"]);
      await click(driver, byButton("Create new project"));
      await driver.findElement(By.css("input[aria-label='Project name']")).sendKeys(name);
      await click(driver, byButton("Next"));
      await click(driver, byButton("Next"));
      await click(driver, byButton("Create project"));
      await waitUntil(async () => /\/projects\/project-[0-9a-f-]+$/.test(await driver.getCurrentUrl()));
      const projectId = (await driver.getCurrentUrl()).split("/").pop();

      // A project from the sidebar starts empty and offers the presets.
      await waitFor(driver, byHeading(name), 20000);
      await waitFor(driver, byText("Build this project overview"));
      await click(driver, By.xpath("//button[.//span[normalize-space()='Compact']]"));
      await waitUntil(async () => (await stackShape(driver)).length === 2);
      assert.deepEqual(await stackShape(driver), [
        ["project-overview-stack-compact-main", 7, 12],
        ["project-overview-stack-compact-side", 5, 12],
      ]);
      const stored = JSON.parse(
        await driver.executeScript("return localStorage.getItem(arguments[0])", layoutKey(projectId)),
      );
      assert.deepEqual(
        stored[0].cards.map((card) => card.templateId),
        ["planning", "knowledge", "actions", "insights", "work_items"],
      );

      // Without a stored layout the overview shows the nine default stacks.
      await driver.executeScript("localStorage.removeItem(arguments[0])", layoutKey(projectId));
      await driver.navigate().refresh();
      await waitFor(driver, byHeading(name), 20000);
      await waitUntil(async () => (await stackShape(driver)).length === 9, 15000);
      assert.deepEqual(
        (await stackShape(driver)).map(([id]) => id.replace("project-overview-stack-", "")),
        [
          "setup",
          "recent-activity",
          "planning",
          "knowledge",
          "actions",
          "work-items",
          "trends",
          "analysis",
          "insights",
        ],
      );
      await waitFor(driver, byText("0/5 complete"));
      await waitFor(driver, byText("No tasks or risks yet. Create work in Artifacts to surface it here."));

      await setPageWidth(driver, window, 1279);
      await waitUntil(async () => (await gridColumns(driver)) === "1");
      await setPageWidth(driver, window, 1280);
      await waitUntil(async () => (await gridColumns(driver)) === "12");
      spawnSync("xdotool", ["windowsize", window, "1600", "1000"]);
      await pause(400);
      screenshotWindow(window, path.join(shots, "tavorin-project-overview.png"));

      // A document in the knowledge base gives the project a file asset and vector rows.
      await click(driver, By.xpath("//nav[@aria-label='Project sections']//a[normalize-space()='Knowledge Base']"));
      const file = path.join(mkdtempSync(path.join(tmpdir(), "tavorin-project-")), "Tide tables.txt");
      writeFileSync(file, "High water at six. The pilots board at the outer mark.\n");
      await waitFor(driver, By.css("input[type=file]"), 20000);
      await driver.findElement(By.css("input[type=file]")).sendKeys(file);
      const storedPath = async () =>
        (await select(app, "SELECT file_path FROM documents WHERE project_id = $1", [projectId]))[0]?.file_path ?? "";
      await waitUntil(async () => (await storedPath()).startsWith("tavorin-files://document/"), 60000);
      const assetId = (await storedPath()).split("/").pop();
      const meta = await app.invoke("read_file_asset_meta", { assetId });
      assert.equal(meta.ok, true, JSON.stringify(meta));
      await waitUntil(
        async () =>
          (
            await select(app, "SELECT count(*) AS n FROM knowledge_chunk_map WHERE project_id = $1", [projectId]).catch(
              () => [{ n: 0 }],
            )
          )[0].n > 0,
        60000,
      );

      await driver.get(`app://localhost/projects/${projectId}`);
      await waitFor(driver, byText("Tide tables.txt"), 20000);

      await click(driver, byButton("Edit Project"));
      await waitFor(driver, By.xpath("//*[@role='tab'][@aria-selected='true'][normalize-space()='General']"));
      await driver.findElement(By.css("textarea[aria-label='Description']")).sendKeys("Night navigation aids");
      await click(driver, byButton("Save changes"));
      await waitFor(driver, byText('"Harbour Lights" was saved.'));
      await waitUntil(
        async () =>
          (await select(app, "SELECT description FROM projects WHERE id = $1", [projectId]))[0]?.description ===
          "Night navigation aids",
      );
      await waitFor(driver, byText("Night navigation aids"));
      // The toast sits over the header's buttons until it goes.
      await waitUntil(
        async () => (await driver.findElements(byText('"Harbour Lights" was saved.'))).length === 0,
        15000,
      );

      await click(driver, byButton("Edit Project"));
      await click(driver, byTab("Danger"));
      await click(driver, byButton("Delete Project"));
      const confirm = await waitFor(driver, By.css("input[aria-label='Project name to confirm']"));
      const deleteButton = () =>
        driver.findElement(By.xpath("//div[@role='dialog']//button[normalize-space()='Delete project']"));
      const typeName = async (text) => {
        const length = (await confirm.getAttribute("value")).length;
        await confirm.sendKeys(...Array(length).fill(Key.BACK_SPACE), text);
        assert.equal(await confirm.getAttribute("value"), text);
      };
      for (const nearMiss of ["harbour lights", "Harbour  Lights", "Harbour Lights ", "Harbour Light"]) {
        await typeName(nearMiss);
        assert.equal(await (await deleteButton()).isEnabled(), false, `enabled for ${JSON.stringify(nearMiss)}`);
      }
      await typeName(name);
      await waitUntil(async () => (await deleteButton()).isEnabled(), 5000);
      await (await deleteButton()).click();

      await waitUntil(async () => (await driver.getCurrentUrl()).endsWith("/home"), 20000);
      await waitFor(driver, byHeading("Workspace overview"));
      assert.deepEqual(await select(app, "SELECT id FROM projects"), []);
      assert.deepEqual(await select(app, "SELECT id FROM documents WHERE project_id = $1", [projectId]), []);
      assert.equal((await app.invoke("read_file_asset_meta", { assetId })).ok, false);
      await waitUntil(
        async () =>
          (await select(app, "SELECT count(*) AS n FROM knowledge_chunk_map WHERE project_id = $1", [projectId]))[0]
            .n === 0,
      );
      assert.equal(await driver.executeScript("return localStorage.getItem(arguments[0])", layoutKey(projectId)), null);
    } finally {
      await app.close();
    }
  });
});
