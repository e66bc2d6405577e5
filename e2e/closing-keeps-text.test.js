// Text typed a moment before the window goes is still there at the next
// launch, in a note, a SWOT field and the strategy brief: closed through the window's own close
// button, through the window manager (Alt+F4 under openbox) and by a killed
// process. The closes come right after the last key, well inside the editors'
// autosave delays, which used to drop the text: a close first lets the page
// write what it holds back, and a local draft covers a kill.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "./harness.js";
import {
  byButton,
  click,
  descendantPids,
  findWindow,
  processAlive,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
  windowPid,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";

async function sql(app, command, query, bindValues = []) {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

const brief = {
  version: 1,
  intent: { goals: "Sign two pilots.", stakeholders: "Port authority.", purpose: "Fund the fleet." },
  situation: { currentState: "Demo ready.", progress: "Beta done.", availableResources: "Two tugs." },
  gapsNeeds: { risks: "Competitor.", neededResources: "Sales help." },
};

async function seedProject(app) {
  const now = new Date().toISOString();
  await sql(
    app,
    "workspace_db_execute",
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, $2)",
    [now, JSON.stringify({ strategyWorkspace: brief })],
  );
  await sql(
    app,
    "workspace_db_execute",
    "INSERT INTO notes (id, title, content, project_id, created_at, updated_at) VALUES ('note-1', 'Crane plan', 'Start.', 'p1', $1, $1)",
    [now],
  );
}

// Types at the end of a field and waits until the page holds the text.
async function typeAtEnd(driver, locator, text) {
  const field = await waitFor(driver, locator, 30000);
  await field.sendKeys(text);
  await waitUntil(async () => (await field.getAttribute("value")).endsWith(text), 10000);
}

const editors = {
  note: {
    field: By.css("textarea[aria-label='Markdown source']"),
    typed: " Book the barge.",
    async open(app) {
      await app.driver.get("app://localhost/projects/p1/knowledge/note/note-1");
    },
    async reopen(app) {
      await this.open(app);
    },
    async stored(app) {
      return (await sql(app, "workspace_db_select", "SELECT content FROM notes WHERE id = 'note-1'"))[0]?.content;
    },
    expected: "Start. Book the barge.",
  },
  "SWOT field": {
    field: By.css("textarea[aria-label='Core Advantages']"),
    typed: "Two tugs on call.",
    // Added through the Strategy page as a user does, then opened.
    async open(app) {
      const { driver } = app;
      await driver.get("app://localhost/projects/p1/planning");
      await click(driver, By.xpath("//button[.//span[normalize-space()='Frameworks']]"), 30000);
      await click(driver, byButton("Add Framework"));
      await click(
        driver,
        By.xpath("//div[@role='dialog']//button[.//span[starts-with(normalize-space(), 'SWOT Analysis')]]"),
      );
      await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Create']"));
      await waitUntil(async () => (await driver.findElements(By.xpath("//div[@role='dialog']"))).length === 0, 15000);
      await click(driver, byButton("Open"));
      await waitFor(driver, By.xpath("//*[normalize-space(text())='Strategic position workspace']"), 30000);
      // An empty field's card starts folded.
      await click(
        driver,
        By.xpath("//button[@aria-expanded='false'][.//span[starts-with(normalize-space(), 'Core Advantages')]]"),
      );
    },
    async reopen(app) {
      const { driver } = app;
      await driver.get("app://localhost/projects/p1/planning");
      await click(driver, By.xpath("//button[.//span[normalize-space()='Frameworks']]"), 30000);
      await click(driver, byButton("Open"));
    },
    async stored(app) {
      return (
        await sql(
          app,
          "workspace_db_select",
          "SELECT content FROM framework_sections WHERE section_key = 'strengths.advantages'",
        )
      )[0]?.content;
    },
  },
  "strategy brief": {
    field: By.css("textarea[placeholder='What are the primary goals for this project?']"),
    typed: " And a third.",
    async open(app) {
      await app.driver.get("app://localhost/projects/p1/planning");
    },
    async reopen(app) {
      await this.open(app);
    },
    async stored(app) {
      const [row] = await sql(app, "workspace_db_select", "SELECT metadata FROM projects WHERE id = 'p1'");
      return JSON.parse(row.metadata).strategyWorkspace?.intent?.goals;
    },
    expected: "Sign two pilots. And a third.",
  },
};
editors["SWOT field"].expected = editors["SWOT field"].typed;

const closes = {
  // The page's own button; clicked from the page, since the driver's click
  // would wait for a window that is already gone.
  "the close button": async (app) => {
    await app.driver.executeScript("document.querySelector(\"button[aria-label='Close window']\").click()");
  },
  "the window manager": async () => {
    const id = await findWindow("^Tavorin$");
    spawnSync("xdotool", ["windowactivate", "--sync", id]);
    spawnSync("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
  },
};

describe("closing the window keeps what was just typed", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  for (const [editorName, editor] of Object.entries(editors)) {
    for (const [how, close] of Object.entries(closes)) {
      it(`writes a ${editorName} typed just before closing through ${how}`, { timeout: 150000 }, async () => {
        const home = privateHome();
        let app = await launchIntoApp({ home });
        try {
          await seedProject(app);
          await editor.open(app);
          await typeAtEnd(app.driver, editor.field, editor.typed);
          const pid = windowPid(await findWindow("^Tavorin$"));
          await close(app);
          await waitUntil(() => !processAlive(pid), 15000);
          await app.close();

          app = await launchIntoApp({ home });
          assert.equal(await editor.stored(app), editor.expected);
        } finally {
          await app.close();
        }
      });
    }

    it(
      `brings back a ${editorName} typed just before the program was killed, and saves it`,
      { timeout: 150000 },
      async () => {
        const home = privateHome();
        let app = await launchIntoApp({ home });
        try {
          await seedProject(app);
          await editor.open(app);
          await typeAtEnd(app.driver, editor.field, editor.typed);
          const pid = windowPid(await findWindow("^Tavorin$"));
          const webViewProcesses = descendantPids(pid);
          process.kill(pid, "SIGKILL");
          // The web view's processes outlive the program for a moment and write
          // out the local storage they hold; the clean-up below kills whatever
          // is left at once, which a killed program alone would not do.
          await waitUntil(() => webViewProcesses.every((child) => !processAlive(child)), 15000);
          await app.close();

          app = await launchIntoApp({ home });
          await editor.reopen(app);
          const field = await waitFor(app.driver, editor.field, 30000);
          assert.equal(await field.getAttribute("value"), editor.expected);
          await waitUntil(async () => (await editor.stored(app)) === editor.expected, 15000);
          screenshotWindow(
            await findWindow("^Tavorin$"),
            path.join(shots, `closing-${editorName.replace(" ", "-")}-draft-restored.png`),
          );
        } finally {
          await app.close();
        }
      },
    );
  }
});
