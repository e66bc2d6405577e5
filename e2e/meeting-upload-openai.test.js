// A 20 s MP3 (made with sox from spoken stretches between silences) uploaded
// in the real window and transcribed through OpenAI (the fake provider on
// loopback, the key in a private keyring, checked on the settings page) with
// Identify speakers on: the web view decodes the MP3, the page walks
// "Preparing audio" to "Transcript ready", sends the stored recording's WAV
// copy, and the speaker segmentation labels the blocks, shown in the Speakers
// view. Screenshot of that view.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { startFakeProviders } from "../testing/node/fake-providers.js";
import { launchIntoApp, privateHome } from "./harness.js";
import { confirmInDialog, showTranscriptBox, textOf } from "./meeting-tools.js";
import { startPrivateKeyring } from "./private-keyring.js";
import {
  byButton,
  byText,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const key = "sk-meeting-test-123";

describe("meeting upload through OpenAI", () => {
  let stopWindowManager;
  let keyring;
  let providers;
  before(async () => {
    stopWindowManager = await startWindowManager();
    keyring = await startPrivateKeyring();
    providers = await startFakeProviders({ key });
  });
  after(async () => {
    await providers?.close();
    keyring?.stop();
    await stopWindowManager?.();
  });

  it("transcribes an uploaded MP3 through OpenAI and labels its speakers", { timeout: 240000 }, async () => {
    const home = privateHome();
    const spoken = path.join(home.root, "spoken.wav");
    execFileSync("espeak-ng", ["-w", spoken, "Hello world. The crane arrives on Monday."]);
    const gap = path.join(home.root, "gap.wav");
    execFileSync("sox", ["-n", "-r", "22050", "-c", "1", "-b", "16", gap, "trim", "0", "2"]);
    const mp3 = path.join(home.root, "harbour-meeting.mp3");
    execFileSync("sox", [
      spoken,
      gap,
      spoken,
      gap,
      spoken,
      gap,
      mp3,
      "rate",
      "44100",
      "pad",
      "0",
      "20",
      "trim",
      "0",
      "20",
    ]);
    assert.ok(Math.abs(Number(execFileSync("soxi", ["-D", mp3]).toString()) - 20) < 0.1);

    // The reply spans the spoken stretches, as the service's would.
    const sentence = "Hello world. The crane arrives on Monday.";
    const spokenSeconds = Number(execFileSync("soxi", ["-D", spoken]).toString());
    const starts = [0, spokenSeconds + 2, 2 * (spokenSeconds + 2)];
    providers.script("POST /v1/audio/transcriptions", {
      status: 200,
      body: {
        task: "transcribe",
        language: "english",
        duration: 20,
        text: Array(3).fill(sentence).join(" "),
        segments: starts.map((start, id) => ({
          id,
          start,
          end: start + spokenSeconds,
          text: ` ${sentence}`,
          avg_logprob: -0.2,
        })),
      },
    });
    const app = await launchIntoApp({ home, extraEnv: { ...keyring.env, TAVORIN_OPENAI_BASE_URL: providers.baseUrl } });
    const { driver } = app;
    const call = async (command, args) => {
      const answer = await app.invoke(command, args);
      assert.equal(answer.ok, true, JSON.stringify(answer));
      return answer.value;
    };
    const storedSettings = async () => {
      const [row] = await call("workspace_db_select", {
        query: "SELECT value FROM workspace_settings WHERE key = 'assistant-settings'",
        bindValues: [],
      });
      return row ? JSON.parse(row.value) : null;
    };
    try {
      await driver.get("app://localhost/settings?category=ai-provider");
      await waitFor(driver, byText("AI API Keys"), 20000);
      await driver
        .findElement({ xpath: "//label[normalize-space()='ChatGPT / OpenAI']/following::input[1]" })
        .sendKeys(key, Key.TAB);
      await waitUntil(async () => (await storedSettings())?.apiKeys?.openai === "__zqaamt__", 15000);
      await click(driver, byButton("Validate ChatGPT / OpenAI"));
      await waitUntil(async () => (await storedSettings())?.apiKeyValidation?.openai?.state === "valid", 15000);

      await call("workspace_db_execute", {
        query:
          "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
        bindValues: [new Date().toISOString()],
      });
      await driver.get("app://localhost/projects/p1/knowledge");
      await click(driver, byButton("Meeting"), 20000);
      await waitFor(driver, By.css("input[aria-label='Meeting notes title']"), 20000);
      const sessionId = /\/knowledge\/meeting-notes\/(meeting-[0-9a-f-]+)$/.exec(await driver.getCurrentUrl())?.[1];
      await click(driver, By.css("button[aria-labelledby^='transcription-model-label']"));
      await click(
        driver,
        By.xpath(
          "//*[@role='listbox']//*[@role='option'][starts-with(normalize-space(), 'OpenAI GPT-4o Transcribe')][not(contains(., 'Mini'))][not(contains(., 'Diarize'))]",
        ),
      );
      await waitUntil(
        async () =>
          (await textOf(driver, "[data-testid='capture-status']")) === "OpenAI GPT-4o Transcribe selected and ready.",
        10000,
      );
      await click(driver, By.xpath("//label[normalize-space()='Identify speakers']/input"));

      await driver.executeScript(`
        window.__stages = [];
        new MutationObserver(() => {
          const stage = document.querySelector("[data-testid='upload-stage']")?.textContent;
          if (stage && window.__stages.at(-1) !== stage) window.__stages.push(stage);
        }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
      await driver.findElement(By.css("[data-testid='meeting-upload-input']")).sendKeys(mp3);
      await click(driver, byButton("Transcribe"));
      await confirmInDialog(driver, "Transcribe uploaded file?", "Transcribe file");
      const speakers = By.css("[data-testid='transcript-speakers']");
      await waitFor(driver, speakers, 120000);
      const stages = await driver.executeScript("return window.__stages");
      assert.equal(stages[0], "Preparing audio");
      assert.equal(stages.at(-1), "Transcript ready");
      assert.ok(
        stages.includes("Transcribing file") && stages.includes("Identifying speakers"),
        JSON.stringify(stages),
      );

      // OpenAI got the stored recording's WAV copy, not the MP3.
      const upload = providers.uploads.at(-1);
      assert.deepEqual(
        upload.slice(0, 2).map((part) => [part.name, part.fileName ?? part.value]),
        [
          ["file", "recording.wav"],
          ["model", "gpt-4o-transcribe"],
        ],
      );
      assert.ok(Math.abs(upload[0].size - 44 - 20 * 16000 * 2) < 6400, `${upload[0].size} bytes sent`);
      const [row] = await call("workspace_db_select", {
        query:
          "SELECT audio_path, raw_segments, identify_speakers_enabled FROM meeting_note_transcripts WHERE session_id = $1",
        bindValues: [sessionId],
      });
      assert.equal(row.audio_path, `tavorin-files://recording/${sessionId}`);
      const segments = JSON.parse(row.raw_segments);
      assert.ok(new Set(segments.map((segment) => segment.speakerId)).size >= 2, row.raw_segments);
      const labels = await driver.executeScript(
        "return [...document.querySelectorAll(\"[data-testid='transcript-speakers'] > div > p:first-child\")].map((p) => p.textContent)",
      );
      assert.match(labels[0] ?? "", /^Speaker 1 \[0:0\d – 0:\d\d\]$/);
      assert.match(labels[1] ?? "", /^Speaker 2 \[/);
      const window = await findWindow("^Tavorin$");
      await showTranscriptBox(driver);
      screenshotWindow(window, path.join(shots, "meeting-upload-openai-speakers.png"));
    } finally {
      await app.close();
    }
  });
});
