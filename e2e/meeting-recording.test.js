// Recording a meeting in the real window with WebKit's mock microphone: the
// page gets the microphone and its label, and no frame below the page gets
// any media device (under WebDriver, WebKit's automation session answers the
// page's capture requests itself, so the window's own rule for them, audio
// alone, is checked by the shell's tests); with Whisper Tiny (the
// generated model that hears " hello world" in every second of audio) and the
// live preview on, twelve seconds are recorded, the live words appear while the
// meter and the clock run, and stop stores the row with the session's
// recording asset, one-second segments and about 192,000 samples. Screenshots
// of the page while recording and of the stored transcript's time log.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "./harness.js";
import {
  confirmInDialog,
  showTranscriptBox,
  openMeetingWithTiny,
  textOf,
  tiny,
  writeTinyModel,
} from "./meeting-tools.js";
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
describe("meeting recording", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => {
    await stopWindowManager?.();
  });

  it(
    "gives the page the microphone and no frame below it, and records twelve seconds with the live preview into the session's recording",
    { timeout: 240000 },
    async () => {
      const home = privateHome();
      writeTinyModel(home);
      // The recogniser's threads sleep between steps, as in the native tests: on a
      // loaded machine spinning threads turn a live decode of 0.1 s into seconds.
      const app = await launchIntoApp({
        home,
        extraEnv: { TAVORIN_E2E_MOCK_CAPTURE: "1", OMP_WAIT_POLICY: "passive" },
      });
      const { driver } = app;
      const call = async (command, args) => {
        const answer = await app.invoke(command, args);
        assert.equal(answer.ok, true, JSON.stringify(answer));
        return answer.value;
      };
      try {
        // What the window answers each kind of request.
        const asked = await driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const outcome = (promise) => promise.then((stream) => {
          const kinds = stream.getTracks().map((track) => track.kind);
          stream.getTracks().forEach((track) => track.stop());
          return "granted " + kinds.join(",");
        }, (error) => "refused " + error.name);
        (async () => {
          const devices = navigator.mediaDevices;
          const audio = await outcome(devices.getUserMedia({ audio: true }));
          const inputs = (await devices.enumerateDevices()).filter((device) => device.kind === "audioinput");
          const frame = document.createElement("iframe");
          document.body.append(frame);
          const inFrame = typeof frame.contentWindow.navigator.mediaDevices;
          frame.remove();
          done({ audio, labels: inputs.map((device) => device.label), inFrame });
        })().catch((error) => done({ error: String(error) }));`);
        assert.equal(asked.audio, "granted audio");
        assert.ok(
          asked.labels.length > 0 && asked.labels.every((label) => label.length > 0),
          JSON.stringify(asked.labels),
        );
        assert.equal(asked.inFrame, "undefined");

        const sessionId = await openMeetingWithTiny(app);
        await click(driver, By.xpath("//label[normalize-space()='Live transcription']/input"));
        await click(driver, byButton("Start recording"));
        const dialog = await waitFor(
          driver,
          By.xpath("//*[@role='dialog'][.//*[normalize-space()='Start recording?']]"),
        );
        assert.match(
          await dialog.getText(),
          /System default microphone[\s\S]*OpenAI Whisper Tiny[\s\S]*Live transcription\s*On[\s\S]*Identify speakers\s*Off/,
        );
        const clickedStart = Date.now();
        await confirmInDialog(driver, "Start recording?", "Start recording");
        await waitUntil(async () => (await textOf(driver, "[data-testid='transcript-badge']")) === "Live", 10000);

        // The first 3 s slice comes back as words while the recording runs.
        const live = By.css("[data-testid='transcript-continuous']");
        await waitFor(driver, live, 60000);
        assert.match(await textOf(driver, "[data-testid='transcript-continuous']"), /^hello world( hello world)*$/);
        await waitUntil(async () => (await textOf(driver, "[data-testid='recording-elapsed']")) >= "00:12", 30000);
        assert.match(await textOf(driver, "[data-testid='recording-level']"), /^-?\d+ dB$/);
        const window = await findWindow("^Tavorin$");
        await showTranscriptBox(driver);
        screenshotWindow(window, path.join(shots, "meeting-recording-live.png"));

        await click(driver, byButton("Stop recording"));
        await confirmInDialog(driver, "Stop recording?", "Stop recording");
        const recordedMs = Date.now() - clickedStart;
        await waitUntil(async () => (await textOf(driver, "[data-testid='transcript-badge']")) === "Ready", 60000);
        assert.equal(await textOf(driver, "[data-testid='recording-level']"), "- dB");

        const [row] = await call("workspace_db_select", {
          query:
            "SELECT audio_path, raw_segments, live_transcription_enabled, selected_transcription_model FROM meeting_note_transcripts WHERE session_id = $1",
          bindValues: [sessionId],
        });
        assert.equal(row.audio_path, `tavorin-files://recording/${sessionId}`);
        assert.equal(row.selected_transcription_model, tiny);
        assert.equal(Boolean(row.live_transcription_enabled), true);
        const segments = JSON.parse(row.raw_segments);
        assert.ok(segments.length >= 12, row.raw_segments);
        const meta = await call("read_recording_wav_meta", { path: row.audio_path });
        for (const [index, segment] of segments.entries()) {
          assert.equal(segment.text.trim(), "hello world");
          assert.equal(segment.startMs, index * 1000);
          assert.equal(segment.endMs, Math.min((index + 1) * 1000, meta.durationMs));
        }
        assert.equal(meta.sampleRate, 16000);
        // About 192,000 samples for twelve seconds (the first ten staged in the core as they
        // came, the rest sent at stop), and never more than the time between the two clicks.
        assert.ok(
          meta.sampleCount >= 182000 && meta.sampleCount <= recordedMs * 16,
          `${meta.sampleCount} samples for ${recordedMs} ms`,
        );
        // The live stream was closed at stop: a chunk for it is refused.
        const closed = await app.invoke("stream_local_transcription_chunk", {
          streamId: sessionId,
          samples: [1, 2, 3],
          sampleRate: 16000,
        });
        assert.deepEqual(closed, { ok: false, error: `Stream \`${sessionId}\` is not open.`, type: "string" });

        await click(driver, byButton("Timelog"));
        await waitFor(driver, By.css("[data-testid='transcript-timelog']"));
        const rows = await driver.executeScript(
          "return [...document.querySelectorAll(\"[data-testid='transcript-timelog'] li\")].map((row) => row.textContent)",
        );
        assert.equal(rows.length, segments.length + 1);
        for (const line of rows.slice(1)) assert.match(line, /^\d{2}:\d{2}:\d{2} [AP]Mhello world$/);
        await showTranscriptBox(driver);
        screenshotWindow(window, path.join(shots, "meeting-recording-timelog.png"));
      } finally {
        await app.close();
      }
    },
  );
});
