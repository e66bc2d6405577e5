// Text typed a moment before the window goes is still there at the next
// launch: closed through its own close button, through the window manager
// (Alt+F4 under openbox) and by a killed process. The closes come right after
// the last key, well inside the editors' autosave delay, which used to drop
// the text: a close must first let the page write what it holds back.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "./harness.js";
import { findWindow, processAlive, screenshotWindow, startWindowManager, waitFor, waitUntil, windowPid } from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const noteSource = By.css("textarea[aria-label='Markdown source']");

async function sql(app, command, query, bindValues = []) {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

async function seedProjectWithNote(app) {
  const now = new Date().toISOString();
  await sql(app, "workspace_db_execute",
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
    [now]);
  await sql(app, "workspace_db_execute",
    "INSERT INTO notes (id, title, content, project_id, created_at, updated_at) VALUES ('note-1', 'Crane plan', 'Start.', 'p1', $1, $1)", [now]);
}

// Types at the end of a field and waits until the page holds the text.
async function typeAtEnd(driver, locator, text) {
  const field = await waitFor(driver, locator, 20000);
  await field.sendKeys(text);
  await waitUntil(async () => (await field.getAttribute("value")).endsWith(text), 10000);
}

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

  for (const [how, close] of Object.entries(closes)) {
    it(`writes a note typed just before closing through ${how}`, { timeout: 120000 }, async () => {
      const home = privateHome();
      let app = await launchIntoApp({ home });
      try {
        await seedProjectWithNote(app);
        await app.driver.get("app://localhost/projects/p1/knowledge/note/note-1");
        await typeAtEnd(app.driver, noteSource, " Book the barge.");
        const pid = windowPid(await findWindow("^Tavorin$"));
        await close(app);
        await waitUntil(() => !processAlive(pid), 15000);
        await app.close();

        app = await launchIntoApp({ home });
        const [note] = await sql(app, "workspace_db_select", "SELECT content FROM notes WHERE id = 'note-1'");
        assert.equal(note.content, "Start. Book the barge.");
      } finally {
        await app.close();
      }
    });
  }

  it("brings back a note typed just before the program was killed, and saves it", { timeout: 120000 }, async () => {
    const home = privateHome();
    let app = await launchIntoApp({ home });
    try {
      await seedProjectWithNote(app);
      await app.driver.get("app://localhost/projects/p1/knowledge/note/note-1");
      await typeAtEnd(app.driver, noteSource, " Hire a tug.");
      process.kill(windowPid(await findWindow("^Tavorin$")), "SIGKILL");
      await app.close();

      app = await launchIntoApp({ home });
      await app.driver.get("app://localhost/projects/p1/knowledge/note/note-1");
      const source = await waitFor(app.driver, noteSource, 20000);
      assert.equal(await source.getAttribute("value"), "Start. Hire a tug.");
      await waitUntil(async () => (await sql(app, "workspace_db_select", "SELECT content FROM notes WHERE id = 'note-1'"))[0].content
        === "Start. Hire a tug.", 15000);
      await waitFor(app.driver, By.xpath("//*[@aria-label='Save status'][normalize-space()='Saved']"), 15000);
      screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "closing-note-draft-restored.png"));
    } finally {
      await app.close();
    }
  });
});
