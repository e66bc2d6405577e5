// An uploaded recording in the real window: a spoken WAV made with espeak-ng
// (22.05 kHz, so the page resamples it) is chosen on a meeting's Capture step
// and transcribed on the device by Whisper Tiny, here the generated model that
// hears " hello world" in every second of audio. The page walks its stages to
// "Transcript ready", stores the row with the session's recording asset of
// 16 kHz samples and one-second segments, and shows the text as continuous
// text and as a time log. Screenshots of both views.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "./harness.js";
import { openMeetingWithTiny, textOf as textOfPage, tiny, writeTinyModel } from "./meeting-tools.js";
import {
  byButton,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";

describe("meeting upload", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => {
    await stopWindowManager?.();
  });

  it(
    "transcribes an uploaded WAV with Whisper Tiny and stores it as the session's recording",
    { timeout: 240000 },
    async () => {
      const home = privateHome();
      writeTinyModel(home);
      const media = path.join(home.root, "media");
      mkdirSync(media);
      const wav = path.join(media, "harbour-call.wav");
      execFileSync("espeak-ng", ["-w", wav, "Hello world. The crane arrives on Monday and the harbour team is ready."]);
      const app = await launchIntoApp({ home });
      const { driver } = app;
      const call = async (command, args) => {
        const answer = await app.invoke(command, args);
        assert.equal(answer.ok, true, JSON.stringify(answer));
        return answer.value;
      };
      const textOf = (css) => textOfPage(driver, css);
      try {
        const sessionId = await openMeetingWithTiny(app);
        assert.equal(await textOf("[data-testid='transcript-badge']"), "Idle");

        // Every stage the page shows is noted as it appears.
        await driver.executeScript(`
        window.__stages = [];
        new MutationObserver(() => {
          const stage = document.querySelector("[data-testid='upload-stage']")?.textContent;
          if (stage && window.__stages.at(-1) !== stage) window.__stages.push(stage);
        }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
        await driver.findElement(By.css("[data-testid='meeting-upload-input']")).sendKeys(wav);
        await waitUntil(
          async () => (await textOf("[data-testid='meeting-upload-name']")).startsWith("harbour-call.wav ("),
          5000,
        );
        await click(driver, byButton("Transcribe"));
        const dialog = await waitFor(
          driver,
          By.xpath("//*[@role='dialog'][.//*[normalize-space()='Transcribe uploaded file?']]"),
        );
        assert.match(await dialog.getText(), /harbour-call\.wav[\s\S]*\d+ KB[\s\S]*OpenAI Whisper Tiny/);
        await click(driver, By.xpath("//*[@role='dialog']//button[normalize-space()='Transcribe file']"));

        const continuous = By.css("[data-testid='transcript-continuous']");
        await waitFor(driver, continuous, 120000);
        assert.equal(await textOf("[data-testid='transcript-badge']"), "Ready");
        const stages = await driver.executeScript("return window.__stages");
        assert.deepEqual(
          stages.filter((stage) => stage !== "Saving working copy"),
          ["Preparing audio", "Transcribing file", "Transcript ready"],
        );
        assert.equal(await textOf("[data-testid='meeting-upload-name']"), "No file chosen");

        const [row] = await call("workspace_db_select", {
          query:
            "SELECT audio_path, raw_segments, selected_transcription_model, raw_transcript_started_at FROM meeting_note_transcripts WHERE session_id = $1",
          bindValues: [sessionId],
        });
        assert.equal(row.audio_path, `tavorin-files://recording/${sessionId}`);
        assert.equal(row.selected_transcription_model, tiny);
        const segments = JSON.parse(row.raw_segments);
        assert.ok(segments.length >= 3, row.raw_segments);
        for (const [index, segment] of segments.entries()) {
          assert.equal(segment.text.trim(), "hello world");
          assert.equal(segment.startMs, index * 1000);
        }
        const meta = await call("read_recording_wav_meta", { path: row.audio_path });
        assert.equal(meta.sampleRate, 16000);
        const spoken = Number(execFileSync("soxi", ["-D", wav]).toString());
        assert.ok(Math.abs(meta.sampleCount - spoken * 16000) < 16, `${meta.sampleCount} samples for ${spoken} s`);
        assert.equal(
          await textOf("[data-testid='transcript-continuous']"),
          segments.map((segment) => segment.text).join("\n\n"),
        );
        const window = await findWindow("^Tavorin$");
        screenshotWindow(window, path.join(shots, "meeting-upload-continuous.png"));

        await click(driver, byButton("Timelog"));
        await waitFor(driver, By.css("[data-testid='transcript-timelog']"));
        const rows = () =>
          driver.executeScript(
            "return [...document.querySelectorAll(\"[data-testid='transcript-timelog'] li\")].map((row) => row.textContent)",
          );
        const [day, ...lines] = await rows();
        assert.match(day, /^\w+day, \w+ \d{2}, \d{4} \(.+\)$/);
        assert.equal(lines.length, segments.length);
        for (const line of lines) assert.match(line, /^\d{2}:\d{2}:\d{2} [AP]Mhello world$/);
        await click(driver, byButton("24-Hour"));
        await waitUntil(
          async () => (await rows()).slice(1).every((line) => /^\d{2}:\d{2}:\d{2}hello world$/.test(line)),
          5000,
        );
        screenshotWindow(window, path.join(shots, "meeting-upload-timelog.png"));
      } finally {
        await app.close();
      }
    },
  );
});
