// Benchmark (not a test): from "Stop recording" to the stored transcript, in
// the real window, for a ten-minute meeting recorded with WebKit's mock
// microphone and transcribed on the device by Whisper Tiny (the generated
// model; live preview off). Like a trained model, the generated one here moves
// through long audio twenty seconds at a time rather than one. Timed on the
// page's clock from the confirming click until the transcript box reads
// "Ready" (the row is stored before the page shows it). Reference from the
// same run: `transcribe_full_local` alone, called from the page on a working
// copy of the same stored recording, with the model already loaded as it was
// for the page. The goal: at most 1.15
// times the reference. The recording takes its full length in real time
// (TAVORIN_BENCH_RECORDING_MINUTES shortens it). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/meeting-stop-to-transcript.js
import { By } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "../harness.js";
import { confirmInDialog, openMeetingWithTiny, textOf, writeTinyModel } from "../meeting-tools.js";
import { byButton, click, waitFor, waitUntil } from "../window-tools.js";

const minutes = Number(process.env.TAVORIN_BENCH_RECORDING_MINUTES ?? 10);

const home = privateHome();
writeTinyModel(home, { segmentSeconds: 20 });
const app = await launchIntoApp({ home, extraEnv: { TAVORIN_E2E_MOCK_CAPTURE: "1" } });
const { driver } = app;
// A pass over ten minutes on a loaded machine may take a while: the figure comes anyway.
await driver.manage().setTimeouts({ script: 3600000 });
const call = async (command, args) => {
  const answer = await app.invoke(command, args);
  if (!answer.ok) throw new Error(`${command}: ${answer.error}`);
  return answer.value;
};

try {
  const sessionId = await openMeetingWithTiny(app);
  await click(driver, byButton("Start recording"));
  await confirmInDialog(driver, "Start recording?", "Start recording");
  const until = `${String(minutes).padStart(2, "0")}:00`;
  await waitUntil(
    async () => (await textOf(driver, "[data-testid='recording-elapsed']")) >= until,
    (minutes * 60 + 60) * 1000,
    1000,
  );
  await click(driver, byButton("Stop recording"));
  await waitFor(driver, By.xpath("//*[@role='dialog'][.//*[normalize-space()='Stop recording?']]"));
  const stopped = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const badge = () => document.querySelector("[data-testid='transcript-badge']")?.textContent;
    const button = [...document.querySelectorAll("[role='dialog'] button")].find((b) => b.textContent.trim() === "Stop recording");
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (badge() === "Ready") { observer.disconnect(); done({ ms: performance.now() - start }); }
    });
    observer.observe(document.body, { subtree: true, childList: true, characterData: true });
    button.click();`);
  console.error(`stop to stored transcript: ${stopped.ms.toFixed(0)} ms`);
  const meta = await call("read_recording_wav_meta", { path: `tavorin-files://recording/${sessionId}` });
  const [row] = await call("workspace_db_select", {
    query: "SELECT raw_segments FROM meeting_note_transcripts WHERE session_id = $1",
    bindValues: [sessionId],
  });
  const segments = JSON.parse(row.raw_segments).length;

  const copy = await call("resolve_recording_path", { pathOrUri: `tavorin-files://recording/${sessionId}` });
  // One call per script, each reported as it ends: a pass over ten minutes takes a while on a loaded machine.
  const alone = { times: [] };
  for (let run = 0; run < 3; run++) {
    const answer = await driver.executeAsyncScript(
      `
      const [wavPath, done] = arguments;
      const start = performance.now();
      window.__TAVORIN_IPC__.invoke("transcribe_full_local", { modelValue: "local:openai-whisper-tiny", wavPath, useGpu: false })
        .then(() => done({ ms: performance.now() - start }), (error) => done({ error: String(error) }));`,
      copy,
    );
    if (answer.error) throw new Error(answer.error);
    alone.times.push(answer.ms);
    console.error(`reference run ${run + 1}: ${answer.ms.toFixed(0)} ms`);
  }
  const reference = [...alone.times].sort((a, b) => a - b)[1];
  console.log(
    `recording: ${(meta.durationMs / 60000).toFixed(2)} min, ${meta.sampleCount} samples, ${segments} segments stored`,
  );
  console.log(
    `stop to stored transcript: ${stopped.ms.toFixed(0)} ms  | transcribe_full_local alone on the same WAV: median ${reference.toFixed(0)} ms` +
      ` (runs ${alone.times.map((ms) => ms.toFixed(0)).join(", ")})`,
  );
  console.log(`ratio ${(stopped.ms / reference).toFixed(2)} (goal: at most 1.15)`);
} finally {
  await app.close();
}
