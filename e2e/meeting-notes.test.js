// Meeting notes in the real window, with a fake Hugging Face host: "Meeting" on
// the knowledge page opens a new session's tab and page; signed out without an
// OpenAI key the picker lands on Whisper Large V3 with the cloud models
// disabled; Tiny downloads with its progress and is ready on the GPU; a
// cancelled download is back to "Download" at once and leaves no file; a model
// file removed behind the app's back shows "Download" when the page reopens; a
// rename to spaces keeps the title; the page pins itself to the Waypoints;
// removing the session closes its tab and deletes the recording stored for it.
// Screenshots of the page, the open picker and the knowledge page.
import assert from "node:assert/strict";
import { existsSync, readdirSync, rmSync, statSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { startFakeHuggingFace } from "../testing/node/fake-hugging-face.js";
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
const repository = "ggerganov/whisper.cpp";
const pickerCss = "button[aria-labelledby^='transcription-model-label']";
const helpCss = "[data-testid='transcription-model-help']";
const picker = By.css(pickerCss);
const option = (label) => By.xpath(`//*[@role='listbox']//*[@role='option'][normalize-space()='${label}']`);

function findFolder(root, name) {
  for (const entry of readdirSync(root, { withFileTypes: true })) {
    if (!entry.isDirectory()) continue;
    const full = path.join(root, entry.name);
    if (entry.name === name) return full;
    const found = findFolder(full, name);
    if (found) return found;
  }
  return null;
}

describe("meeting notes", () => {
  let stopWindowManager;
  let host;
  before(async () => {
    stopWindowManager = await startWindowManager();
    host = await startFakeHuggingFace();
    // Tiny arrives in about two seconds; Small trickles, so it can be cancelled midway.
    host.host(repository, "ggml-tiny.bin", Buffer.alloc(3_200_000, 7), { pieceBytes: 128 * 1024, pauseMs: 60 });
    host.host(repository, "ggml-small.bin", Buffer.alloc(40_000_000, 9), { pieceBytes: 64 * 1024, pauseMs: 200 });
  });
  after(async () => {
    await host?.close();
    await stopWindowManager?.();
  });

  it("creates a session, chooses and downloads a model, renames and removes it", { timeout: 240000 }, async () => {
    const app = await launchIntoApp({
      extraEnv: { TAVORIN_HUGGING_FACE_BASE_URL: host.baseUrl, TAVORIN_HUGGING_FACE_CA_BUNDLE: host.caBundle },
    });
    const { driver, home } = app;
    const call = async (command, args) => {
      const answer = await app.invoke(command, args);
      assert.equal(answer.ok, true, JSON.stringify(answer));
      return answer.value;
    };
    const select = (query, bindValues = []) => call("workspace_db_select", { query, bindValues });
    const textOf = (css) =>
      driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? ''", css).catch(() => "");
    const helpText = () => textOf(helpCss);
    const pickerText = () => textOf(pickerCss);
    const choose = async (label) => {
      await click(driver, picker);
      await driver.executeScript(
        "arguments[0].scrollIntoView({ block: 'nearest' })",
        await waitFor(driver, option(label)),
      );
      await click(driver, option(label));
      await waitUntil(async () => (await pickerText()).startsWith(label.split(" — ")[0]), 5000);
    };
    try {
      await call("workspace_db_execute", {
        query:
          "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
        bindValues: [new Date().toISOString()],
      });
      await driver.get("app://localhost/projects/p1/knowledge");
      await click(driver, byButton("Meeting"), 20000);
      await waitFor(driver, By.css("input[aria-label='Meeting notes title']"), 20000);
      const url = await driver.getCurrentUrl();
      const sessionId = /\/knowledge\/meeting-notes\/(meeting-[0-9a-f-]+)$/.exec(url)?.[1];
      assert.ok(sessionId, url);
      await waitFor(driver, byTab("Meeting notes 1"), 10000);

      // Signed out, without a key: the first local model, cloud models disabled.
      await waitUntil(async () => (await pickerText()) === "OpenAI Whisper Large V3 — ~3.0 GB", 10000);
      assert.equal(await helpText(), "Download required (~3.0 GB) before this model can transcribe.");
      await click(driver, picker);
      for (const label of ["Tavorin Tolvan Lite", "OpenAI GPT-4o Transcribe", "Nvidia Parakeet V3 (coming soon)"])
        assert.equal(await driver.findElement(option(label)).getAttribute("aria-disabled"), "true", label);
      const window = await findWindow("^Tavorin$");
      screenshotWindow(window, path.join(shots, "meeting-notes-picker.png"));
      await click(driver, option("OpenAI Whisper Tiny — ~150 MB"));

      await click(driver, byButton("Download"));
      const seen = await waitUntil(
        async () => {
          const text = await helpText();
          return /^Downloading from Hugging Face… \d+% \(\d+\.\d MB\)$/.test(text) ? text : null;
        },
        20000,
        50,
      );
      assert.match(seen, /Downloading from Hugging Face/);
      await waitUntil(
        async () => (await helpText()) === "Model is downloaded and ready to use locally. Runtime: GPU (Vulkan).",
        30000,
      );
      assert.equal(await pickerText(), "OpenAI Whisper Tiny ✓");
      const models = findFolder(home.root, "transcription_models");
      const tinyFile = path.join(models, "local_openai-whisper-tiny", "ggml-tiny.bin");
      assert.equal(statSync(tinyFile).size, 3_200_000);
      assert.ok(host.requests.every((request) => request.userAgent === "Tavorin/0.1 (meeting-notes)"));
      screenshotWindow(window, path.join(shots, "meeting-notes-page.png"));

      // Cancel: the button is back at once, and the transfer stops without a file.
      await choose("OpenAI Whisper Small — ~480 MB");
      await click(driver, byButton("Download"));
      await waitUntil(async () => (await helpText()).startsWith("Downloading from Hugging Face…"), 20000);
      await click(driver, byButton("Cancel download of OpenAI Whisper Small"));
      await waitFor(driver, byButton("Download"), 1000);
      const smallFolder = path.join(models, "local_openai-whisper-small");
      await waitUntil(() => !existsSync(smallFolder) || readdirSync(smallFolder).length === 0, 15000);

      // A rename to spaces keeps the title; a real one renames the tab too.
      const title = await driver.findElement(By.css("input[aria-label='Meeting notes title']"));
      await title.clear();
      await title.sendKeys("   ", Key.ENTER);
      await waitUntil(async () => (await title.getAttribute("value")) === "Meeting notes 1", 5000);
      assert.equal((await select("SELECT title FROM meeting_note_sessions"))[0].title, "Meeting notes 1");
      await title.clear();
      await title.sendKeys("Crane review", Key.ENTER);
      await waitFor(driver, byTab("Crane review"), 10000);
      await click(driver, byButton("Add to Waypoints"));
      await waitFor(driver, byButton("Remove from Waypoints"), 10000);
      const [pane] = await select("SELECT value FROM workspace_settings WHERE key = 'navigation-pane-settings'");
      assert.deepEqual(
        JSON.parse(pane.value).waypointPins.map((pin) => [pin.kind, pin.sessionId, pin.label]),
        [["knowledge-meeting-notes", sessionId, "Crane review"]],
      );

      // A model file removed behind the app's back is to be downloaded again.
      rmSync(tinyFile);
      await driver.navigate().refresh();
      await waitFor(driver, picker, 20000);
      await choose("OpenAI Whisper Tiny — ~150 MB");
      await waitFor(driver, byButton("Download"), 5000);

      // The knowledge page lists the session beside the notes and documents.
      await driver.get("app://localhost/projects/p1/knowledge");
      await waitFor(driver, By.xpath("//span[normalize-space()='1 Meeting']"), 20000);
      await waitFor(
        driver,
        byText("Meeting notes have not been processed. Open the meeting note panel to create meeting notes."),
        20000,
      );
      screenshotWindow(window, path.join(shots, "meeting-notes-knowledge.png"));

      // Removing the session deletes the recording stored for it and closes its tab.
      await click(driver, byButton("Open in new tab"));
      await waitFor(driver, By.css("input[aria-label='Meeting notes title']"), 20000);
      const saved = await call("save_recording_wav", {
        samples: [1, 2, 3, 4, 5, 6],
        sampleRate: 16000,
        sessionId,
        projectId: "p1",
      });
      await call("workspace_db_execute", {
        query: "INSERT INTO meeting_note_transcripts (session_id, audio_path) VALUES ($1, $2)",
        bindValues: [sessionId, saved.storageUri],
      });
      await click(driver, byButton("Remove meeting notes"));
      await waitFor(driver, byText("Delete meeting notes?"));
      await click(driver, By.xpath("//*[@role='dialog']//button[normalize-space()='Delete']"));
      await waitFor(driver, byText("No files yet"), 20000);
      assert.equal((await driver.findElements(byTab("Crane review"))).length, 0);
      assert.deepEqual(await select("SELECT id FROM meeting_note_sessions"), []);
      assert.deepEqual(await call("read_recording_wav_meta", { path: saved.storageUri }), {
        durationMs: 0,
        sampleRate: 16000,
        sampleCount: 0,
      });
    } finally {
      await app.close();
    }
  });
});
