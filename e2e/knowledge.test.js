// The knowledge base in the real window: a generated PDF uploaded through the
// file input lands, searched by a phrase of page 7, on page 7 with the query in
// the find bar and only the matched words marked on the page, its result steps
// through its matches, the search is recorded once and the page slider
// follows a drag; a note written in the editor is autosaved and still there
// after a relaunch; a row dragged by its handle keeps its place after a
// reload; History lists the upload and each note once; an item pinned in the
// Waypoints shows in the sidebar, and one opened in a new tab has its tab; screenshots
// of the page, the editor in split mode, the PDF and the Vector Database
// settings.
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { jsPDF } from "jspdf";
import { By, Key } from "selenium-webdriver";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byTab,
  byText,
  click,
  dragOnScreen,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
  windowGeometry,
} from "./window-tools.js";

const noteTab = (title) =>
  By.xpath(`//div[@role='tablist']//*[@role='tab'][@aria-selected='true'][normalize-space()='${title}']`);
const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";

async function select(app, query, bindValues = []) {
  const answer = await app.invoke("workspace_db_select", { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

function generatedPdf() {
  const pdf = new jsPDF();
  for (let page = 1; page <= 10; page += 1) {
    if (page > 1) pdf.addPage();
    pdf.text(
      page === 7 ? "The harbour crane contract was signed in March." : `Routine status for page ${page}.`,
      20,
      30,
    );
  }
  const file = path.join(mkdtempSync(path.join(tmpdir(), "tavorin-knowledge-")), "Harbour report.pdf");
  writeFileSync(file, Buffer.from(pdf.output("arraybuffer")));
  return file;
}

describe("the knowledge base", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => stopWindowManager?.());

  it("finds a PDF's page 7 and keeps an autosaved note across a relaunch", { timeout: 240000 }, async () => {
    let app = await launchIntoApp();
    const { home } = app;
    try {
      const created = await app.invoke("workspace_db_execute", {
        query:
          "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
        bindValues: [new Date().toISOString()],
      });
      assert.equal(created.ok, true, JSON.stringify(created));
      await app.driver.navigate().refresh();
      const { driver } = app;
      await click(driver, byButton("Expand Harbour"));
      await click(driver, By.xpath("//a[starts-with(normalize-space(), 'Knowledge Base')]"));
      await waitFor(driver, byText("Knowledge Base"));
      await waitFor(driver, By.css("input[aria-label='Upload file']"));

      await driver.findElement(By.css("input[type=file]")).sendKeys(generatedPdf());
      await waitFor(driver, byText("Harbour report.pdf"), 60000);
      await waitUntil(
        async () => (await select(app, "SELECT extracted_text FROM documents"))[0]?.extracted_text.includes("[page 7]"),
        60000,
      );

      await driver
        .findElement(By.css("input[aria-label='Search files, notes, and document text']"))
        .sendKeys("harbour crane contract");
      const result = By.xpath("//section[@aria-label='Search results']//button[contains(., 'page 7')]");
      const counter = By.xpath("//section[@aria-label='Search results']//*[@aria-label='Match counter']");
      // "harbour" in the text and in the name, "crane" and "contract" once each.
      await waitUntil(
        async () =>
          (await driver
            .findElement(counter)
            .getText()
            .catch(() => "")) === "1/4",
        20000,
      );
      await click(driver, By.xpath("//section[@aria-label='Search results']//button[@aria-label='Next match']"));
      await waitUntil(async () => (await driver.findElement(counter).getText()) === "2/4", 5000);
      // The search is recorded once, for what was typed in the end.
      const searches = await select(
        app,
        "SELECT json_extract(metadata, '$.title') AS title FROM progression_events WHERE action = 'knowledge_search_performed'",
      );
      assert.deepEqual(
        searches.map((row) => row.title),
        ["harbour crane contract"],
      );
      await click(driver, result, 60000);
      await waitUntil(
        async () => (await driver.findElement(By.css("input[aria-label='Page number']")).getAttribute("value")) === "7",
        60000,
      );
      assert.equal(
        await driver.findElement(By.css("input[aria-label='Search this file']")).getAttribute("value"),
        "harbour crane contract",
      );
      await waitUntil(
        async () => /of \d+/.test(await driver.findElement(By.css("[aria-label='Find status']")).getText()),
        30000,
      );
      const window = await findWindow("^Tavorin$");
      await waitFor(driver, By.css("[aria-label='PDF page'] canvas"), 30000);
      // Only the matched words are marked, not the whole line.
      await waitUntil(
        async () =>
          (await driver.executeScript(
            "return [...document.querySelectorAll(\"[aria-label='PDF page'] mark.pdf-hit\")].map((m) => m.textContent).join('|')",
          )) === "harbour crane contract",
        20000,
      );
      screenshotWindow(window, path.join(shots, "knowledge-pdf.png"));

      // Pressing low on the page slider picks a later page; dragging up the
      // track follows the pointer back to the first page.
      const track = await driver.executeScript(`
        const box = document.querySelector("[role=slider][aria-label^='Page, ']").getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), top: Math.ceil(box.top) + 4, bottom: Math.floor(Math.min(box.bottom, window.innerHeight)) - 40 };`);
      const at = (y) => ({ origin: "viewport", x: track.x, y });
      const pageNumber = () => driver.findElement(By.css("input[aria-label='Page number']")).getAttribute("value");
      // (A press alone would leave a later page.)
      await driver
        .actions()
        .move(at(track.bottom))
        .press()
        .pause(300)
        .move(at(Math.round((track.top + track.bottom) / 2)))
        .pause(300)
        .move(at(track.top))
        .release()
        .perform();
      await waitUntil(async () => (await pageNumber()) === "1", 10000);

      await click(driver, byButton("New Note"));
      await click(driver, byButton("Edit note"));
      await click(driver, byTab("Split"));
      const source = await waitFor(driver, By.css("textarea[aria-label='Markdown source']"));
      await source.sendKeys(
        "# Crane plan",
        Key.ENTER,
        Key.ENTER,
        "- [ ] Book the barge",
        Key.ENTER,
        Key.ENTER,
        "See **March** dates.",
      );
      await waitFor(driver, By.xpath("//*[@aria-label='Save status'][normalize-space()='Saved']"), 10000);
      await waitUntil(
        async () => (await select(app, "SELECT content FROM notes"))[0]?.content.includes("Book the barge"),
        15000,
      );
      screenshotWindow(window, path.join(shots, "knowledge-editor-split.png"));
      await driver.get("app://localhost/projects/p1/knowledge");
      await waitFor(
        driver,
        By.xpath("//ul[@aria-label='Knowledge items']//*[normalize-space()='Untitled note 1.md']"),
        20000,
      );
      await waitFor(driver, By.css("[aria-label='PDF page'] canvas"), 30000);
      screenshotWindow(window, path.join(shots, "knowledge-page.png"));

      // A new note goes after the saved order; dragged by its handle onto the
      // first row it takes the first place, and keeps it after a reload.
      await click(driver, byButton("New Note"));
      const rowNames = async () => {
        const rows = await driver.findElements(By.css("ul[aria-label='Knowledge items'] > li"));
        return Promise.all(rows.map((row) => row.getAttribute("data-item-name")));
      };
      await waitUntil(async () => (await rowNames()).length === 3, 20000);
      assert.deepEqual(await rowNames(), ["Harbour report.pdf", "Untitled note 1.md", "Untitled note 2.md"]);
      const handles = await driver.findElements(
        By.css("ul[aria-label='Knowledge items'] button[aria-label='Drag to reorder']"),
      );
      const from = await handles[2].getRect();
      const to = await handles[0].getRect();
      const origin = windowGeometry(window);
      await dragOnScreen(origin.x + from.x + from.width / 2, origin.y + from.y + from.height / 2, 0, to.y - from.y - 6);
      await waitUntil(async () => (await rowNames())[0] === "Untitled note 2.md", 10000);
      await driver.navigate().refresh();
      await waitUntil(async () => (await rowNames().catch(() => [])).length === 3, 20000);
      assert.deepEqual(await rowNames(), ["Untitled note 2.md", "Harbour report.pdf", "Untitled note 1.md"]);

      await click(driver, byButton("Pin Untitled note 2.md to Waypoints"));
      await waitFor(driver, byText("Added to Waypoints"), 10000);
      await waitUntil(async () => {
        const [row] = await select(app, "SELECT value FROM workspace_settings WHERE key = 'navigation-pane-settings'");
        return (JSON.parse(row?.value ?? "{}").waypointPins ?? []).some(
          (pin) => pin.kind === "knowledge-note" && pin.label === "Untitled note 2.md",
        );
      }, 10000);
      await click(driver, byButton("Open Untitled note 2.md in new tab"));
      await waitFor(driver, By.css("textarea[aria-label='Markdown source']"), 20000);
      assert.match(await driver.getCurrentUrl(), /\/projects\/p1\/knowledge\/note\/note-/);
      // A note's tab used to read "Untitled note.md" whatever the note was called.
      await waitFor(driver, noteTab("Untitled note 2.md"));

      // The upload and the notes are in History, each once.
      await driver.get("app://localhost/history");
      await waitFor(driver, By.xpath("//*[contains(normalize-space(), 'Harbour report.pdf')]"), 20000);
      const history = await driver.executeScript("return document.querySelector('main').innerText");
      assert.equal((history.match(/Document created\n.*\n.*\n.*\nHarbour report\.pdf/g) ?? []).length, 1, history);
      for (const title of ["Untitled note 1", "Untitled note 2"]) {
        assert.equal(
          (history.match(new RegExp(`Note created\\n.*\\n.*\\n.*\\n${title}\\n`, "g")) ?? []).length,
          1,
          history,
        );
      }
      await app.close();

      app = await launchIntoApp({ home });
      const [note] = await select(app, "SELECT id, content FROM notes WHERE title = 'Untitled note 1'");
      assert.match(note.content, /Book the barge/);
      await app.driver.get(`app://localhost/projects/p1/knowledge/note/${note.id}`);
      const reopened = await waitFor(app.driver, By.css("textarea[aria-label='Markdown source']"), 20000);
      await waitFor(app.driver, noteTab("Untitled note 1.md"));
      assert.equal(
        await reopened.getAttribute("value"),
        "# Crane plan\n\n- [ ] Book the barge\n\nSee **March** dates.",
      );

      await app.driver.get("app://localhost/settings?category=vector-database");
      await waitFor(app.driver, byText("Ready to run."), 20000);
      screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "knowledge-vector-settings.png"));
    } finally {
      await app.close();
    }
  });
});
