// The README's pictures, taken from the real window on every run so they show
// the program as it is: a project's overview and its SWOT framework page, over
// a small project written straight into the workspace database. A page that
// answers "Page not found" fails the journey rather than landing in docs/.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byHeading,
  byText,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const docs = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "docs");
const failures = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const projectName = "Harbour Lights";

async function execute(app, query, bindValues = []) {
  const answer = await app.invoke("workspace_db_execute", { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
}

// A project with a strategy brief, a kanban board, tasks and risks in several
// states, a note and a SWOT framework with text in every quadrant's first field.
async function writeProject(app) {
  const now = new Date().toISOString();
  const day = (offset) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
  const metadata = {
    icon: "rocket",
    color: "teal",
    strategyWorkspace: {
      intent: {
        goals: "Light both harbour entrances for night pilots by autumn.",
        successCriteria: "No missed night arrivals.",
      },
      situation: { currentState: "Two of six beacons run on mains power.", availableResources: "One crew, two boats." },
      gapsNeeds: { risks: "Storm season delays the mast work.", neededResources: "A second electrician." },
    },
    actionItems: [
      {
        id: "artifact-board",
        title: "Beacon rollout",
        type: "kanban_board",
        createdAt: now,
        description: "Organize delivery as cards across status columns and move work forward visually.",
      },
    ],
  };
  await execute(
    app,
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', $1, $2, 'active', 'standard', $3, $3, $4)",
    [projectName, "Night navigation aids for the north and south harbour entrances.", now, JSON.stringify(metadata)],
  );
  await execute(
    app,
    "INSERT INTO notes (id, title, content, project_id, created_at, updated_at, metadata) VALUES ('note-1', 'Pilot interviews', 'The pilots want the outer mark lit first.', 'p1', $1, $1, '{}')",
    [now],
  );
  const items = [
    ["task-1", "Survey the outer mark", "done", null, "{}"],
    ["task-2", "Order solar beacon kits", "in_progress", day(3), "{}"],
    ["task-3", "Wire the south mast", "todo", day(-2), "{}"],
    ["task-4", "Agree night trials with the pilots", "blocked", day(10), "{}"],
    [
      "risk-1",
      "Storm season delays the mast work",
      "todo",
      null,
      JSON.stringify({ workItemType: "risk", riskLikelihood: "likely" }),
    ],
  ];
  for (const [index, [id, title, status, due, itemMetadata]] of items.entries()) {
    await execute(
      app,
      "INSERT INTO tasks (id, project_id, title, status, priority, due_date, completed_at, sort_order, metadata, created_at, updated_at) VALUES ($1, 'p1', $2, $3, 'high', $4, $5, $6, $7, $8, $8)",
      [id, title, status, due, status === "done" ? now : null, index, itemMetadata, now],
    );
  }
  await execute(
    app,
    "INSERT INTO framework_instances (id, template_id, project_id, title, created_at, updated_at) VALUES ('framework-1', 'template-swot', 'p1', 'Harbour position', $1, $1)",
    [now],
  );
  const swot = [
    ["strengths.advantages", "A crew that knows every mast and a harbour board that funds the work."],
    ["weaknesses.gaps", "Only one electrician is qualified for work at height."],
    ["opportunities.openings", "The regional grant for solar beacons opens in spring."],
    ["threats.risks", "Autumn storms close the masts to climbing for weeks at a time."],
  ];
  for (const [index, [key, content]] of swot.entries()) {
    await execute(
      app,
      "INSERT INTO framework_sections (id, instance_id, section_key, content, sort_order, created_at, updated_at) VALUES ($1, 'framework-1', $2, $3, $4, $5, $5)",
      [`section-${index}`, key, content, index, now],
    );
  }
}

// Opens an address and waits for what the page shows once drawn; "Page not
// found" in its place fails at once.
async function showPage(driver, address, drawn) {
  await driver.get(address);
  const notFound = byText("Page not found");
  await waitUntil(
    async () => (await driver.findElements(notFound)).length > 0 || (await driver.findElements(drawn)).length > 0,
    30000,
  );
  assert.equal((await driver.findElements(notFound)).length, 0, `${address} shows "Page not found"`);
}

const fieldHolding = (text) => By.xpath(`//textarea[normalize-space(.)=${JSON.stringify(text)}]`);

describe("the README's screenshots", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it("show a project's overview and its SWOT page", { timeout: 240000 }, async () => {
    const app = await launchIntoApp();
    const window = await findWindow("^Tavorin$");
    try {
      const { driver } = app;
      spawnSync("xdotool", ["windowsize", window, "1600", "1000"]);
      await waitUntil(async () => (await driver.executeScript("return window.innerWidth")) >= 1500, 10000);
      await writeProject(app);
      mkdirSync(docs, { recursive: true });

      await showPage(driver, "app://localhost/projects/p1", byHeading(projectName));
      await waitUntil(async () => (await driver.findElements(By.css("[data-stack-id]"))).length === 9, 20000);
      await waitFor(driver, byText("Pilot interviews"), 20000);
      await waitFor(driver, byText("A crew that knows every mast and a harbour board that funds the work."), 20000);
      screenshotWindow(window, path.join(docs, "project-overview.png"));

      await showPage(
        driver,
        "app://localhost/projects/p1/planning/framework-1",
        byText("Strategic position workspace"),
      );
      await waitFor(
        driver,
        fieldHolding("A crew that knows every mast and a harbour board that funds the work."),
        20000,
      );
      // The wireframe shows the four quadrants at once.
      await click(driver, byButton("Wireframe"));
      await waitFor(driver, fieldHolding("Autumn storms close the masts to climbing for weeks at a time."), 20000);
      screenshotWindow(window, path.join(docs, "framework-page.png"));
    } catch (error) {
      screenshotWindow(window, path.join(failures, "readme-screenshots-failure.png"));
      throw error;
    } finally {
      await app.close();
    }
  });
});
