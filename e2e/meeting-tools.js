// What the meeting journeys share: a project with a new meeting whose model is
// the generated Whisper Tiny, listed as downloaded and run on the CPU, and the
// page's texts and dialogs.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { By } from "selenium-webdriver";
import { appBinary } from "./harness.js";
import { byButton, click, waitFor, waitUntil } from "./window-tools.js";

export const tiny = "local:openai-whisper-tiny";
const modelWriter = path.join(path.dirname(appBinary), "write-whisper-test-model");

// Opens a new meeting of project p1 with Tiny chosen; answers the session id.
export async function openMeetingWithTiny(app) {
  const { driver } = app;
  const answer = await app.invoke("workspace_db_execute", {
    query:
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
    bindValues: [new Date().toISOString()],
  });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  await driver.get("app://localhost/projects/p1/knowledge");
  await driver.executeScript(
    `
    localStorage.setItem("tavorin.meetingNotes.localTranscriptionModelDownloads", JSON.stringify([arguments[0]]));
    localStorage.setItem("tavorin.meetingNotes.localTranscriptionRuntime", JSON.stringify({ useGpu: false }));`,
    tiny,
  );
  await click(driver, byButton("Meeting"), 20000);
  await waitFor(driver, By.css("input[aria-label='Meeting notes title']"), 20000);
  const sessionId = /\/knowledge\/meeting-notes\/(meeting-[0-9a-f-]+)$/.exec(await driver.getCurrentUrl())?.[1];
  assert.ok(sessionId);
  await click(driver, By.css("button[aria-labelledby^='transcription-model-label']"));
  const tinyOption = By.xpath("//*[@role='listbox']//*[@role='option'][normalize-space()='OpenAI Whisper Tiny ✓']");
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' })", await waitFor(driver, tinyOption));
  await click(driver, tinyOption);
  await waitUntil(
    async () => (await textOf(driver, "[data-testid='capture-status']")) === "OpenAI Whisper Tiny selected and ready.",
    10000,
  );
  return sessionId;
}

export const textOf = async (driver, css) =>
  (await driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? ''", css).catch(() => "")) ??
  "";

// The page's alert, when one is open: a journey that meets one fails with its text.
export async function openAlert(driver) {
  try {
    return await driver.switchTo().alert().getText();
  } catch {
    return null;
  }
}

// Every second of any audio decodes to "hello world", or to `words` in order;
// `segmentSeconds` makes the segments that long instead.
export function writeTinyModel(home, { words = [], segmentSeconds } = {}) {
  const modelFolder = path.join(
    home.env.XDG_DATA_HOME,
    "app.tavorin.desktop",
    "transcription_models",
    "local_openai-whisper-tiny",
  );
  const length = segmentSeconds === undefined ? [] : ["--segment-cs", String(Math.round(segmentSeconds * 100))];
  execFileSync(modelWriter, [path.join(modelFolder, "ggml-tiny.bin"), ...length, ...words]);
}

export async function confirmInDialog(driver, title, button) {
  await waitFor(driver, By.xpath(`//*[@role='dialog'][.//*[normalize-space()=${JSON.stringify(title)}]]`));
  await click(driver, By.xpath(`//*[@role='dialog']//button[normalize-space()=${JSON.stringify(button)}]`));
}

// Scrolls the Live Transcript box into the window for a screenshot.
export const showTranscriptBox = (driver) =>
  driver.executeScript(
    "document.querySelector(\"section[aria-label='Live Transcript']\")?.scrollIntoView({ block: 'end' })",
  );
