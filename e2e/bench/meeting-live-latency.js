// Benchmark (not a test): the live preview's latency in the real window. A
// meeting is recorded with WebKit's mock microphone, Whisper Tiny (the
// generated model) and the live preview on; each 3 s slice handed to the live
// handler is marked on the page's timeline, and the time until the live box
// shows its words is taken. Reference from the same run: the same slices, cut
// from the stored recording, each sent alone from the page to a fresh
// `stream_local_transcription_chunk` stream. The goal: the median latency
// within 1.2 times the median stream call. Speech moves on from slice to slice,
// so the stream answers each slice with new words; the generated model here
// says nine different words every second, more than the stream's overlap
// window compares, so every slice brings words the stream has not answered
// yet. (With the journeys' "hello world" each slice would only repeat the last
// one: the stream would answer nothing, and the page decodes such a slice once
// more on its own.) Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/meeting-live-latency.js
import { readFileSync } from "node:fs";
import { By } from "selenium-webdriver";
import { launchIntoApp, privateHome } from "../harness.js";
import { confirmInDialog, openMeetingWithTiny, textOf, writeTinyModel } from "../meeting-tools.js";
import { byButton, click, waitFor, waitUntil } from "../window-tools.js";

const recordSeconds = Number(process.env.TAVORIN_BENCH_LIVE_SECONDS ?? 31);
const chunkSamples = 48000;

const home = privateHome();
writeTinyModel(home, { words: "each slice of the meeting brings nine new words".split(" ") });
const app = await launchIntoApp({ home, extraEnv: { TAVORIN_E2E_MOCK_CAPTURE: "1" } });
const { driver } = app;
await driver.manage().setTimeouts({ script: 600000 });
const call = async (command, args) => {
  const answer = await app.invoke(command, args);
  if (!answer.ok) throw new Error(`${command}: ${answer.error}`);
  return answer.value;
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  const sessionId = await openMeetingWithTiny(app);
  await click(driver, By.xpath("//label[normalize-space()='Live transcription']/input"));
  // Slice marks and the moments the live box's text changes, on the page's clock.
  await driver.executeScript(`
    window.__bench = { chunks: [], shown: [] };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (entry.name === "tavorin:live-chunk") window.__bench.chunks.push(entry.startTime);
    }).observe({ type: "mark" });
    let last = "";
    new MutationObserver(() => {
      const text = document.querySelector("[data-testid='transcript-continuous']")?.textContent ?? "";
      if (text !== last && text.length > last.length) window.__bench.shown.push(performance.now());
      last = text;
    }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
  await click(driver, byButton("Start recording"));
  await confirmInDialog(driver, "Start recording?", "Start recording");
  await waitFor(driver, By.css("[data-testid='transcript-continuous']"), 60000);
  const seconds = `00:${String(recordSeconds).padStart(2, "0")}`;
  await waitUntil(
    async () => (await textOf(driver, "[data-testid='recording-elapsed']")) >= seconds,
    (recordSeconds + 30) * 1000,
  );
  // The last slice's words come in before stop drops anything late.
  await waitUntil(
    async () =>
      driver.executeScript("const b = window.__bench; return b.shown.length > 0 && b.shown.at(-1) >= b.chunks.at(-1)"),
    30000,
  );
  const stopAt = await driver.executeScript("return performance.now()");
  await click(driver, byButton("Stop recording"));
  await confirmInDialog(driver, "Stop recording?", "Stop recording");
  await waitUntil(async () => (await textOf(driver, "[data-testid='transcript-badge']")) === "Ready", 120000);
  const { chunks, shown } = await driver.executeScript("return window.__bench");

  // Each slice's latency: from its mark to the first change of the text after it.
  const latencies = [];
  // Slices after the last words seen before stop are dropped by design.
  for (const at of chunks) {
    const seen = shown.find((time) => time >= at);
    if (seen !== undefined && seen <= stopAt) latencies.push(seen - at);
  }

  const copy = await call("resolve_recording_path", { pathOrUri: `tavorin-files://recording/${sessionId}` });
  const wav = readFileSync(copy);
  const samples = new Int16Array(
    wav.buffer.slice(wav.byteOffset + 44, wav.byteOffset + wav.length - ((wav.length - 44) % 2)),
  );
  const slices = [];
  for (let at = 0; at + chunkSamples <= samples.length && slices.length < chunks.length; at += chunkSamples)
    slices.push(Array.from(samples.subarray(at, at + chunkSamples)));
  const reference = await driver.executeAsyncScript(
    `
    const [slices, done] = arguments;
    const ipc = window.__TAVORIN_IPC__;
    (async () => {
      await ipc.invoke("start_local_transcription_stream", { streamId: "bench-reference", modelValue: "local:openai-whisper-tiny", sampleRate: 16000, useGpu: false });
      const times = [];
      let silent = 0;
      for (const slice of slices) {
        const chunk = Int16Array.from(slice);
        const start = performance.now();
        const words = await ipc.invoke("stream_local_transcription_chunk", { streamId: "bench-reference", samples: chunk, sampleRate: 16000 });
        times.push(performance.now() - start);
        if (!words.trim()) silent += 1;
      }
      await ipc.invoke("end_local_transcription_stream", { streamId: "bench-reference" });
      done({ times, silent });
    })().catch((error) => done({ error: String(error) }));`,
    slices,
  );
  if (reference.error) throw new Error(reference.error);

  const live = median(latencies);
  const alone = median(reference.times);
  console.log(
    `live slices: ${latencies.length} of ${chunks.length} shown; latencies ${latencies.map((ms) => ms.toFixed(0)).join(", ")} ms`,
  );
  console.log(
    `live latency, slice to words shown: median ${live.toFixed(1)} ms (slowest ${Math.max(...latencies).toFixed(1)})` +
      `  | stream call alone on the same slices: median ${alone.toFixed(1)} ms (slowest ${Math.max(...reference.times).toFixed(1)})`,
  );
  console.log(`ratio ${(live / alone).toFixed(2)} (goal: at most 1.20)`);
  // A slice the stream answers with nothing is decoded once more by the page, which the reference leaves out.
  if (reference.silent > 0)
    console.log(`warning: the stream gave no new words for ${reference.silent} of ${slices.length} slices`);
} finally {
  await app.close();
}
