// Project data packages and the portfolio report in the real window: a seeded
// project exported into a folder chosen in the native dialog, imported back
// twice as new projects (a playable recording, a searchable document), a
// restore from a damaged package refused with the target left as it was, and a
// portfolio read back with pdftotext and mammoth.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import mammoth from "mammoth";
import { By } from "selenium-webdriver";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byHeading,
  byText,
  chooseFolderInDialog,
  click,
  findWindow,
  pause,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const pdfBytes = Array.from(Buffer.from("%PDF-1.4 harbour survey bytes"));
const containing = (text) => By.xpath(`//*[contains(normalize-space(), ${JSON.stringify(text)})]`);
const menuChoice = (title) => By.xpath(`//*[@role='menuitem'][.//span[normalize-space()='${title}']]`);

async function call(app, command, args) {
  const answer = await app.invoke(command, args);
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}
const sql = (app, query, bindValues = []) => call(app, "workspace_db_execute", { query, bindValues });
const rows = (app, query, bindValues = []) => call(app, "workspace_db_select", { query, bindValues });

async function seedProject(app, id, name) {
  await sql(app, "INSERT INTO projects (id, name, description) VALUES ($1, $2, 'Harbour works')", [id, name]);
  await sql(app, "INSERT INTO notes (id, title, content, project_id) VALUES ($1, 'Crew notes', 'Cranes first', $2)", [
    `${id}-note`,
    id,
  ]);
  await sql(
    app,
    "INSERT INTO documents (id, project_id, name, file_path, mime_type, kind, extracted_text, summary) VALUES ($1, $2, 'Survey.pdf', $3, 'application/pdf', 'pdf', 'quayside gantry ledger', 'Survey')",
    [`${id}-doc`, id, `tavorin-files://document/${id}-doc`],
  );
  await call(app, "save_document_blob", {
    assetId: `${id}-doc`,
    projectId: id,
    linkedId: `${id}-doc`,
    name: "Survey.pdf",
    mimeType: "application/pdf",
    data: pdfBytes,
  });
  await sql(
    app,
    "INSERT INTO tasks (id, project_id, title, owner, description) VALUES ($1, $2, 'Dredge the berth', 'Ира', 'Before the ships')",
    [`${id}-task`, id],
  );
  await sql(
    app,
    "INSERT INTO framework_instances (id, template_id, project_id, title) VALUES ($1, 'template-swot', $2, 'SWOT')",
    [`${id}-fw`, id],
  );
  await sql(app, "INSERT INTO meeting_note_sessions (id, project_id, title) VALUES ($1, $2, 'Kick-off')", [
    `${id}-meeting`,
    id,
  ]);
  const saved = await call(app, "save_recording_wav_to_asset", {
    samples: Array.from({ length: 16000 }, (_, i) => Math.round(Math.sin(i / 8) * 6000)),
    sampleRate: 16000,
    projectId: id,
    sessionId: `${id}-meeting`,
  });
  await sql(
    app,
    "INSERT INTO meeting_note_transcripts (session_id, refined_transcript, audio_path) VALUES ($1, 'We met.', $2)",
    [`${id}-meeting`, saved.storageUri],
  );
}

// Rows and stored bytes of one project, to compare before and after.
async function projectState(app, id) {
  const state = {};
  for (const table of ["projects", "notes", "documents", "tasks", "framework_instances", "meeting_note_sessions"])
    state[table] = await rows(
      app,
      `SELECT * FROM ${table} WHERE ${table === "projects" ? "id" : "project_id"} = $1 ORDER BY id`,
      [id],
    );
  state.bytes = [];
  for (const document of state.documents) {
    const answer = await app.invoke("read_document_blob", { assetId: document.id });
    state.bytes.push(answer.ok ? Object.keys(answer.value).length : answer.error);
  }
  return state;
}

// A typed folder that holds folders of its own is completed with a slash, and
// Return then opens it instead of choosing it; inside it, Return chooses it.
async function chooseImportFolder(folder) {
  await chooseFolderInDialog("Choose Export Folder to Import", folder);
  for (let attempt = 0; attempt < 3; attempt += 1) {
    await pause(1000);
    const open = spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Choose Export Folder to Import$"], {
      encoding: "utf8",
    }).stdout.trim();
    if (!open) return;
    spawnSync("xdotool", ["windowfocus", "--sync", open.split("\n").pop()]);
    spawnSync("xdotool", ["key", "Return"]);
  }
}

async function importFolder(driver, folder, { restore = false } = {}) {
  await click(driver, byButton("Import"));
  await waitFor(driver, byText("No export folder selected"));
  await click(driver, byButton("Choose Folder"));
  await chooseImportFolder(folder);
  try {
    await waitFor(driver, containing("· schema v2"), 30000);
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "import-preview.png"));
  } catch (error) {
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "import-preview-missing.png"));
    throw error;
  }
  if (restore) {
    await click(driver, By.xpath("//label[.//span[normalize-space()='Restore into this project']]"));
    await click(driver, By.xpath("//label[contains(normalize-space(), 'I understand this will permanently replace')]"));
  }
  await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Import']"));
}

describe("project data export, import and the portfolio in the window", () => {
  let app;
  let fake;
  let stopWindowManager;
  let exported;
  before(async () => {
    stopWindowManager = await startWindowManager();
    fake = await startFakeOllama();
    app = await launchIntoApp();
    await seedProject(app, "project-p", "P");
    await seedProject(app, "project-ash", "Проект Ясень");
    await sql(app, "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)", [
      JSON.stringify({
        ollamaBaseUrl: fake.baseUrl,
        selectedOllamaModel: "fake:1b",
        selectedChatModelProvider: "ollama",
        selectedChatModelId: "fake:1b",
      }),
    ]);
  });
  after(async () => {
    await app?.close();
    await fake?.close();
    await stopWindowManager?.();
  });

  it("exports the project into the chosen folder in the package layout", { timeout: 120000 }, async () => {
    const { driver } = app;
    const chosen = mkdtempSync(path.join(tmpdir(), "tavorin-data-export-"));
    await driver.get("app://localhost/projects/project-p");
    await waitFor(driver, byHeading("P"), 30000);
    await click(driver, byButton("Export"));
    await click(driver, menuChoice("Export Data"));
    await chooseFolderInDialog("Choose Export Destination", chosen);
    const name = await waitUntil(() => readdirSync(chosen).find((entry) => entry.startsWith("P-data-")), 30000);
    exported = path.join(chosen, name);
    await waitFor(driver, containing(`file(s) to ${exported}.`), 30000);
    const manifest = JSON.parse(readFileSync(path.join(exported, "manifest.json"), "utf8"));
    assert.equal(manifest.schemaVersion, 2);
    assert.equal(manifest.exportMode, "data");
    for (const file of [
      "project.json",
      "planning/frameworks.json",
      "knowledge/notes/Crew-notes.md",
      "knowledge/files/project-p-doc-Survey.pdf",
      "knowledge/recordings/project-p-meeting.wav",
      "knowledge/missing-files.json",
      "artifacts/artifacts.md",
      "overview/dashboard.json",
    ])
      assert.ok(readFileSync(path.join(exported, file)).length > 0, file);
    assert.deepEqual(JSON.parse(readFileSync(path.join(exported, "knowledge/missing-files.json"), "utf8")), []);
  });

  it(
    "imports the package twice as new projects with playable recordings and searchable documents",
    { timeout: 180000 },
    async () => {
      const { driver } = app;
      for (const expected of ["P (imported)", "P (imported 2)"]) {
        await driver.get("app://localhost/projects/project-p");
        await waitFor(driver, byHeading("P"), 30000);
        await importFolder(driver, exported);
        await waitFor(driver, byHeading(expected), 30000);
        const [project] = await rows(app, "SELECT id FROM projects WHERE name = $1", [expected]);
        assert.match(project.id, /^project-[0-9a-f-]{36}$/);
        const [transcript] = await rows(
          app,
          "SELECT t.audio_path FROM meeting_note_transcripts t JOIN meeting_note_sessions s ON s.id = t.session_id WHERE s.project_id = $1",
          [project.id],
        );
        const assetId = transcript.audio_path.replace("tavorin-files://recording/", "");
        assert.equal((await call(app, "read_recording_wav_from_asset", { assetId })).durationMs, 1000);
        if (expected === "P (imported)")
          screenshotWindow(await findWindow("Tavorin"), path.join(shots, "project-imported.png"));
      }
      const [second] = await rows(app, "SELECT id FROM projects WHERE name = 'P (imported 2)'");
      await driver.get(`app://localhost/projects/${second.id}/knowledge`);
      const box = await waitFor(driver, By.css("input[aria-label='Search files, notes, and document text']"), 30000);
      await box.sendKeys("quayside gantry");
      await waitFor(driver, By.xpath("//section[@aria-label='Search results']//*[contains(., 'Survey.pdf')]"), 60000);
    },
  );

  it("a restore from a package with an unknown template changes nothing", { timeout: 120000 }, async () => {
    const { driver } = app;
    const damaged = mkdtempSync(path.join(tmpdir(), "tavorin-damaged-package-"));
    cpSync(exported, damaged, { recursive: true });
    const frameworksFile = path.join(damaged, "planning/frameworks.json");
    const frameworks = JSON.parse(readFileSync(frameworksFile, "utf8"));
    frameworks[0].instance.templateId = "template-nowhere";
    frameworks[0].template = null;
    writeFileSync(frameworksFile, JSON.stringify(frameworks));
    const before = await projectState(app, "project-ash");
    await driver.get("app://localhost/projects/project-ash");
    await waitFor(driver, byHeading("Проект Ясень"), 30000);
    await importFolder(driver, damaged, { restore: true });
    await waitFor(driver, containing("which this workspace does not have and the export does not describe."), 30000);
    assert.deepEqual(await projectState(app, "project-ash"), before);
  });

  it(
    "generates a portfolio whose PDF keeps the Cyrillic name and whose Word file opens",
    { timeout: 120000 },
    async () => {
      const { driver } = app;
      const chosen = mkdtempSync(path.join(tmpdir(), "tavorin-portfolio-"));
      fake.scriptChat([{ message: { role: "assistant", content: "The harbour works are on schedule." }, done: true }]);
      await driver.get("app://localhost/projects/project-ash");
      await waitFor(driver, byHeading("Проект Ясень"), 30000);
      await click(driver, byButton("Export"));
      await click(driver, menuChoice("Generate Portfolio"));
      await waitFor(driver, byText("Output formats"));
      screenshotWindow(await findWindow("Tavorin"), path.join(shots, "portfolio-dialog.png"));
      await click(driver, byButton("Generate"));
      await chooseFolderInDialog("Choose Export Destination", chosen);
      await waitFor(driver, containing("Generated 2 portfolio file(s) at"), 60000);
      const [folder] = readdirSync(chosen);
      const text = execFileSync(
        "pdftotext",
        ["-enc", "UTF-8", path.join(chosen, folder, "portfolio/report.pdf"), "-"],
        { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
      );
      const order = [
        "Tavorin Project Portfolio",
        "Проект Ясень",
        "Executive Summary",
        "The harbour works are on schedule.",
        "Strategy",
        "Artifact Visualizations",
        "Dredge the berth",
        "Insights Summary",
        "Key Chat Takeaways",
      ].map((part) => text.indexOf(part));
      assert.ok(
        order.every((at) => at >= 0),
        text,
      );
      assert.deepEqual(
        [...order].sort((a, b) => a - b),
        order,
      );
      const docx = (await mammoth.extractRawText({ path: path.join(chosen, folder, "portfolio/report.docx") })).value;
      assert.match(
        docx,
        /Проект Ясень[\s\S]*Executive Summary[\s\S]*The harbour works are on schedule\.[\s\S]*Owner: Ира/,
      );
    },
  );
});
