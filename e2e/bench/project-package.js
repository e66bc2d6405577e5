// Benchmark (not a test): a project with 2,000 tasks, 200 notes and 100 MB of
// documents exported as a data package from the real window's Export menu, and
// the package imported back as a new project through the Import dialog. The
// time the native folder dialog waits for its (scripted) answer is left out:
// export is timed from the menu choice until the dialog is seen on the screen
// plus from the dialog's answer until the page reports the files written;
// import from the dialog's answer until the preview shows plus from the click
// on "Import" until the new project's page heading. Clicks and results are
// noted in the page, so the driver's round trips and this script's pauses and
// polling are not counted. References measured in the same run on the written
// package folder: `cp -r` (the same bytes copied by the system), and the floor
// of a store kept in a database: every file of the package written into a
// fresh SQLite database in one transaction (SQLite's defaults, flushed at the
// commit) and read back out into files, by the sqlite3 program. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/project-package.js
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { By } from "selenium-webdriver";
import { launchIntoApp } from "../harness.js";
import {
  byButton,
  byHeading,
  click,
  findWindow,
  pause,
  startWindowManager,
  waitFor,
  waitUntil,
} from "../window-tools.js";

const tasks = 2000;
const notes = 200;
const documents = 10;
const documentBytes = 10 * 1024 * 1024;
const runs = 2;

const stopWindowManager = await startWindowManager();
const app = await launchIntoApp();
const { driver, invoke } = app;
await driver.manage().setTimeouts({ script: 600000 });

const batch = async (statements) => {
  const answer = await invoke("workspace_db_execute_batch", { statements });
  if (!answer.ok) throw new Error(String(answer.error));
};
await batch([
  {
    query: "INSERT INTO projects (id, name, description) VALUES ('bench', 'Bench', 'Package benchmark')",
    bindValues: [],
  },
]);
await batch(
  Array.from({ length: tasks }, (_, i) => ({
    query: "INSERT INTO tasks (id, project_id, title, description, sort_order) VALUES ($1, 'bench', $2, $3, $4)",
    bindValues: [`bench-task-${i}`, `Task ${i}`, `Description of task ${i} with a few words of detail.`, i],
  })),
);
await batch(
  Array.from({ length: notes }, (_, i) => ({
    query: "INSERT INTO notes (id, project_id, title, content) VALUES ($1, 'bench', $2, $3)",
    bindValues: [`bench-note-${i}`, `Note ${i}`, `Paragraph ${i}. `.repeat(200)],
  })),
);
for (let i = 0; i < documents; i += 1) {
  await batch([
    {
      query:
        "INSERT INTO documents (id, project_id, name, file_path, mime_type, kind) VALUES ($1, 'bench', $2, $3, 'application/octet-stream', 'pdf')",
      bindValues: [`bench-doc-${i}`, `Document ${i}.pdf`, `tavorin-files://document/bench-doc-${i}`],
    },
  ]);
  await driver.executeAsyncScript(
    `
    const [index, size, done] = arguments;
    const data = new Uint8Array(size);
    for (let offset = 0; offset < size; offset += 65536) crypto.getRandomValues(data.subarray(offset, Math.min(size, offset + 65536)));
    window.__TAVORIN_IPC__.invoke("save_document_blob", {
      assetId: "bench-doc-" + index, projectId: "bench", linkedId: "bench-doc-" + index, name: "Document " + index + ".pdf",
      mimeType: "application/octet-stream", data,
    }).then(() => done(), (error) => done(String(error)));`,
    i,
    documentBytes,
  );
}

// The dialog's window once it shows, looked for often so its showing is timed closely.
async function dialogWindow(title, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const id = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { encoding: "utf8" })
      .stdout.trim()
      .split("\n")
      .filter(Boolean)
      .pop();
    if (id) return id;
    if (Date.now() > deadline) return findWindow(`^${title}$`, 1000);
    await pause(20);
  }
}

// Answers the dialog as a user would, and when it showed and was answered. A
// folder typed into the location bar may only open that folder in the dialog;
// another Return then chooses it, and the Return that closed the dialog is
// when it was answered.
async function answerDialog(title, folder, startedAt) {
  const id = await dialogWindow(title, 300000);
  const shown = performance.now();
  const shownAt = Date.now();
  spawnSync("xdotool", ["windowfocus", "--sync", id]);
  spawnSync("xdotool", ["key", "--clearmodifiers", "alt+Home"]);
  await pause(300);
  spawnSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
  spawnSync("xdotool", ["type", "--delay", "5", folder]);
  await pause(300);
  spawnSync("xdotool", ["key", "Return"]);
  let answered = performance.now();
  let answeredAt = Date.now();
  let returns = 1;
  for (let attempt = 0; attempt < 3; attempt += 1) {
    await pause(500);
    const open = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], {
      encoding: "utf8",
    }).stdout.trim();
    if (!open) break;
    spawnSync("xdotool", ["key", "Return"]);
    answered = performance.now();
    answeredAt = Date.now();
    returns += 1;
  }
  return { before: shown - startedAt, shownAt, answered, answeredAt, returns };
}

// Notes in the page when a text first shows, by the clock the bench reads too,
// so the pauses this script takes after answering a dialog are not counted.
const watchText = (text) =>
  driver.executeScript(
    `
  const text = arguments[0];
  window.__benchSeenAt = null;
  const check = () => {
    if (window.__benchSeenAt !== null || !document.body.textContent.includes(text)) return;
    window.__benchSeenAt = Date.now();
    observer.disconnect();
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  check();`,
    text,
  );
const seenAt = () => driver.executeScript("return window.__benchSeenAt;");

// Notes in the page when the next click lands (and, given a text, when a page
// heading (h1) first reads it), so neither the driver's round trips nor this
// script's polling are counted.
const watchClickToHeading = (text = null) =>
  driver.executeScript(
    `
  const text = arguments[0];
  window.__benchClickAt = null;
  window.__benchHeadingAt = null;
  document.addEventListener("click", () => { window.__benchClickAt ??= Date.now(); }, { capture: true, once: true });
  if (text === null) return;
  const check = () => {
    if (window.__benchHeadingAt !== null) return;
    if (![...document.querySelectorAll("h1")].some((node) => node.textContent.replace(/\\s+/g, " ").trim() === text)) return;
    window.__benchHeadingAt = Date.now();
    observer.disconnect();
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });`,
    text,
  );
const clickToHeading = () => driver.executeScript("return window.__benchHeadingAt - window.__benchClickAt;");
const clickedAt = () => driver.executeScript("return window.__benchClickAt;");

// Every file of the folder into a fresh database in one transaction, then all
// of them back out into files, by one sqlite3 program that times each of its
// statements (its own start is left out).
function sqliteRoundTrip(folder, workDir) {
  const files = readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(folder, path.join(entry.parentPath ?? entry.path, entry.name)));
  const quote = (text) => `'${text.replaceAll("'", "''")}'`;
  const script = path.join(workDir, "floor.sql");
  const out = path.join(workDir, "floor-out");
  writeFileSync(
    script,
    [
      ".timer on",
      "CREATE TABLE files (path TEXT PRIMARY KEY, data BLOB NOT NULL);",
      "BEGIN;",
      `INSERT INTO files (path, data) SELECT column1, readfile(column2) FROM (VALUES ${files.map((file) => `(${quote(file)}, ${quote(path.join(folder, file))})`).join(", ")});`,
      "COMMIT;",
      `SELECT count(writefile(${quote(`${out}/`)} || path, data)) FROM files;`,
    ].join("\n"),
  );
  const done = spawnSync("sqlite3", [path.join(workDir, "floor.db"), `.read ${quote(script)}`], { encoding: "utf8" });
  const seconds = [...done.stdout.matchAll(/Run Time: real ([\d.]+)/g)].map((match) => Number(match[1]));
  if (done.status !== 0 || seconds.length !== 5) throw new Error(`sqlite3 failed: ${done.stderr}${done.stdout}`);
  const written = readdirSync(out, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile()).length;
  if (written !== files.length) throw new Error(`sqlite3 wrote back ${written} of ${files.length} files`);
  return {
    writeMs: 1000 * (seconds[0] + seconds[1] + seconds[2] + seconds[3]),
    readMs: 1000 * seconds[4],
    files: files.length,
  };
}

const containing = (text) => By.xpath(`//*[contains(normalize-space(), '${text}')]`);
const results = [];
for (let run = 0; run < runs; run += 1) {
  const destination = mkdtempSync(path.join(tmpdir(), "tavorin-package-bench-"));
  await driver.get("app://localhost/projects/bench");
  await waitFor(driver, byHeading("Bench"), 60000);
  await click(driver, byButton("Export"));
  await watchText("file(s) to ");
  await watchClickToHeading();
  await click(driver, By.xpath("//*[@role='menuitem'][.//span[normalize-space()='Export Data']]"));
  const exportDialog = await answerDialog("Choose Export Destination", destination, performance.now());
  await waitFor(driver, containing("file(s) to "), 600000);
  const exportBeforeMs = exportDialog.shownAt - (await clickedAt());
  const exportAfterMs = (await seenAt()) - exportDialog.answeredAt;
  const exportMs = exportBeforeMs + exportAfterMs;
  const [folderName] = readdirSync(destination);
  const folder = path.join(destination, folderName);

  const copy = path.join(destination, "copy");
  const copyStart = performance.now();
  spawnSync("cp", ["-r", folder, copy]);
  const copyMs = performance.now() - copyStart;
  const floor = sqliteRoundTrip(folder, destination);

  // A fresh page: the export's toast would lie over the header's buttons.
  await driver.get("app://localhost/projects/bench");
  await waitFor(driver, byHeading("Bench"), 60000);
  await click(driver, byButton("Import"));
  await watchText("schema v2");
  await click(driver, byButton("Choose Folder"));
  const importDialog = await answerDialog("Choose Export Folder to Import", folder, performance.now());
  await waitFor(driver, containing("schema v2"), 600000);
  const previewMs = (await seenAt()) - importDialog.answeredAt;
  const previewSeenMs = performance.now() - importDialog.answered;
  const importedName = run === 0 ? "Bench (imported)" : `Bench (imported ${run + 1})`;
  await watchClickToHeading(importedName);
  await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Import']"));
  await waitUntil(async () => (await driver.getCurrentUrl()).match(/\/projects\/project-/), 600000, 100);
  await waitFor(driver, byHeading(importedName), 600000);
  const importAfterMs = await clickToHeading();
  const importMs = previewMs + importAfterMs;
  const floorMs = floor.writeMs + floor.readMs;
  results.push({ exportMs, importMs, copyMs, floorMs });
  console.log(
    `run ${run + 1}: export ${exportMs.toFixed(0)} ms (from the click until the dialog shows ${exportBeforeMs.toFixed(0)} ms, after its answer ${exportAfterMs.toFixed(0)} ms), ` +
      `import ${importMs.toFixed(0)} ms (preview ${previewMs.toFixed(0)} ms, seen by this script after ${previewSeenMs.toFixed(0)} ms; ` +
      `from "Import" to the new project's page ${importAfterMs.toFixed(0)} ms; Returns to answer the dialogs: ${exportDialog.returns} and ${importDialog.returns}); ` +
      `references: cp -r of the same package ${copyMs.toFixed(0)} ms; its ${floor.files} files into a fresh SQLite database in one transaction ` +
      `${floor.writeMs.toFixed(0)} ms and back out into files ${floor.readMs.toFixed(0)} ms (${floorMs.toFixed(0)} ms)`,
  );
  rmSync(destination, { recursive: true, force: true });
}
await app.close();
await stopWindowManager();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const exportMs = median(results.map((r) => r.exportMs));
const importMs = median(results.map((r) => r.importMs));
const copyMs = median(results.map((r) => r.copyMs));
const floorMs = median(results.map((r) => r.floorMs));
const total = exportMs + importMs;
console.log(
  `median of ${runs}: export ${exportMs.toFixed(0)} ms + import ${importMs.toFixed(0)} ms = ${total.toFixed(0)} ms; ` +
    `references: cp -r of the same package ${copyMs.toFixed(0)} ms (${(total / copyMs).toFixed(1)}x; goal: within three copies), ` +
    `SQLite in one transaction and back out ${floorMs.toFixed(0)} ms (${(total / floorMs).toFixed(1)}x)`,
);
