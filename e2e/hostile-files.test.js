// Hostile files in the real window. Office files built to hurt their readers
// (unclosed tags, a Word file of 400,000 paragraphs, a zip part that lies about
// its size) are uploaded and previewed: each is refused with a sentence while
// the window goes on answering, where each used to hold the page for half a
// minute or more, or take gigabytes. A Markdown document and a note with a
// remote image reach a stand-in image host only once the user asks.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import {
  lyingSizeXlsx,
  manyParagraphsDocx,
  plainDocx,
  unclosedTagsDocument,
} from "../testing/node/hostile-documents.js";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byTab,
  byText,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const damaged = "This file could not be read because its contents are damaged.";
const tooLarge = "This file holds a part that is too large to read.";
const wordTooLarge = "This Word file holds more than can be read.";
const showImages = "Show remote images";

// A stand-in image host: it only counts the connections that reach it.
async function startImageHost() {
  let connections = 0;
  const server = createServer((socket) => {
    connections += 1;
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: (name) => `https://127.0.0.1:${server.address().port}/${name}`,
    connections: () => connections,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// A trivial command through the page must come back within the bound; a page
// busy reading a file on its own thread answers nothing until it is done.
async function answersPromptly(app, boundMs = 10000) {
  let timer;
  const late = new Promise((resolve) => (timer = setTimeout(() => resolve("late"), boundMs)));
  const answer = await Promise.race([
    app.invoke("workspace_db_select", { query: "SELECT 1 AS one", bindValues: [] }),
    late,
  ]);
  clearTimeout(timer);
  assert.notEqual(answer, "late", `the window did not answer within ${boundMs} ms`);
  assert.deepEqual(answer, { ok: true, value: [{ one: 1 }] });
}

const row = (name) => By.xpath(`//li[@data-item-name='${name}']/button[2]`);

describe("hostile files", () => {
  let stopWindowManager;
  let imageHost;
  let dir;
  before(async () => {
    stopWindowManager = await startWindowManager();
    imageHost = await startImageHost();
    dir = mkdtempSync(path.join(tmpdir(), "tavorin-hostile-"));
  });
  after(async () => {
    await imageHost?.close();
    await stopWindowManager?.();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it(
    "refuses office files built to hurt their readers and loads remote images only when asked",
    { timeout: 300000 },
    async () => {
      const app = await launchIntoApp();
      try {
        const created = await app.invoke("workspace_db_execute", {
          query:
            "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
          bindValues: [new Date().toISOString()],
        });
        assert.equal(created.ok, true, JSON.stringify(created));
        const { driver } = app;
        await driver.get("app://localhost/projects/p1/knowledge");
        await waitFor(driver, By.css("input[aria-label='Upload file']"), 20000);
        const window = await findWindow("^Tavorin$");

        // A harmless Word file is read off the page and previewed as ever.
        const plain = plainDocx(["Crane schedule for March."], "Crane schedule.docx");
        writeFileSync(path.join(dir, plain.name), plain.bytes);
        await driver.findElement(By.css("input[type=file]")).sendKeys(path.join(dir, plain.name));
        await click(driver, row(plain.name), 30000);
        await waitFor(driver, byText("Crane schedule for March."), 30000);
        await waitUntil(async () => {
          const found = await app.invoke("workspace_db_select", {
            query: "SELECT extracted_text FROM documents",
            bindValues: [],
          });
          return found.value[0]?.extracted_text === "Crane schedule for March.";
        }, 30000);

        const hostile = [
          [unclosedTagsDocument("xlsx"), damaged],
          [unclosedTagsDocument("pptx"), damaged],
          [unclosedTagsDocument("odt"), damaged],
          [manyParagraphsDocx(), wordTooLarge],
          [lyingSizeXlsx(100 * 1024 * 1024), tooLarge],
        ];
        for (const [document, sentence] of hostile) {
          const file = path.join(dir, document.name);
          writeFileSync(file, document.bytes);
          await driver.findElement(By.css("input[type=file]")).sendKeys(file);
          await waitFor(driver, row(document.name), 30000);
          await answersPromptly(app);
          await click(driver, row(document.name));
          await answersPromptly(app);
          await waitFor(driver, byText(sentence), 30000);
          await answersPromptly(app);
        }
        // Each upload is kept, without text.
        const stored = await app.invoke("workspace_db_select", {
          query: "SELECT name, extracted_text FROM documents WHERE name <> $1 ORDER BY name",
          bindValues: [plain.name],
        });
        assert.deepEqual(
          stored.value.map((d) => [d.name, d.extracted_text]),
          hostile.map(([d]) => [d.name, ""]).sort(),
        );
        screenshotWindow(window, path.join(shots, "hostile-files-refused.png"));

        const markdown = path.join(dir, "Field notes.md");
        writeFileSync(
          markdown,
          `# Field notes\n\nThe crane stood here:\n\n![crane site](${imageHost.url("document.png")})\n`,
        );
        await driver.findElement(By.css("input[type=file]")).sendKeys(markdown);
        await click(driver, row("Field notes.md"), 30000);
        await waitFor(driver, byText("Field notes"), 30000);
        await waitFor(driver, byButton(showImages), 10000);
        screenshotWindow(window, path.join(shots, "hostile-files-remote-image-held.png"));

        await click(driver, byButton("New Note"));
        await click(driver, byButton("Edit note"));
        await click(driver, byTab("Split"));
        const source = await waitFor(driver, By.css("textarea[aria-label='Markdown source']"));
        await source.sendKeys("# Visit", Key.ENTER, Key.ENTER, `![harbour map](${imageHost.url("note.png")})`);
        await waitFor(
          driver,
          By.xpath(`//*[@aria-label='Markdown preview']//button[normalize-space()='${showImages}']`),
          10000,
        );
        await waitFor(driver, By.xpath("//*[@aria-label='Save status'][normalize-space()='Saved']"), 10000);
        assert.equal(imageHost.connections(), 0, "a remote image was fetched before the user asked");

        await click(driver, By.xpath(`//*[@aria-label='Markdown preview']//button[normalize-space()='${showImages}']`));
        await waitFor(driver, By.css(`[aria-label='Markdown preview'] img[src='${imageHost.url("note.png")}']`), 10000);
        await waitUntil(() => imageHost.connections() > 0, 20000);
        const afterNote = imageHost.connections();

        // The note's answer does not reach the document.
        await driver.get("app://localhost/projects/p1/knowledge");
        await click(driver, row("Field notes.md"), 20000);
        await waitFor(driver, byText("Field notes"), 30000);
        assert.equal(imageHost.connections(), afterNote);
        await click(driver, byButton(showImages), 20000);
        await waitFor(driver, By.css(`img[src='${imageHost.url("document.png")}']`), 10000);
        await waitUntil(() => imageHost.connections() > afterNote, 20000);
        screenshotWindow(window, path.join(shots, "hostile-files-remote-image-shown.png"));
      } finally {
        await app.close();
      }
    },
  );
});
