// Benchmark (not a test): the assistant's typewriter in the real window. A
// fake Ollama streams a 20,000-character answer in 400 pieces over about 8 s;
// printed are the
// longest gap between animation frames while the answer is shown and the gaps
// over 50 ms (a long task on the page's thread shows as a long gap), beside
// the same of the idle page over the same time (what the machine's load alone
// costs). Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/assistant-typewriter.js
import { Key } from "selenium-webdriver";
import { startFakeOllama } from "../../testing/node/fake-ollama.js";
import { launchIntoApp } from "../harness.js";
import { waitFor } from "../window-tools.js";

const ollama = await startFakeOllama();
const app = await launchIntoApp();
const { driver, invoke } = app;
await driver.manage().setTimeouts({ script: 120000 });
const settings = {
  ollamaBaseUrl: ollama.baseUrl,
  selectedOllamaModel: "fake:1b",
  selectedChatModelProvider: "ollama",
  selectedChatModelId: "fake:1b",
  followUpAgentEnabled: false,
  assistantAdvancedOllamaIdleTimeoutMs: 10000,
};
const stored = await invoke("workspace_db_execute", {
  query: "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)",
  bindValues: [JSON.stringify(settings)],
});
if (!stored.ok) throw new Error(String(stored.error));
await driver.get("app://localhost/assistant");
const words = "harbour berth crane tide quay pilot cargo ledger permit season booking storm".split(" ");
const prose = (seed, length) => {
  let text = "";
  for (let at = 0; text.length < length; at += 1) text += `${words[(seed * 7 + at * 3) % words.length]} `;
  return text.slice(0, length);
};
const composer = () => waitFor(driver, { css: "textarea[aria-label='Message']" }, 30000);
const frameGaps = (ms) =>
  driver.executeAsyncScript(
    `const [ms, done] = arguments;
   let last = performance.now(); let worst = 0; let long = 0; let frames = 0; const end = last + ms;
   const frame = (t) => {
     worst = Math.max(worst, t - last); if (t - last > 50) long += 1; frames += 1; last = t;
     if (t < end) requestAnimationFrame(frame); else done({ worst, long, frames });
   };
   requestAnimationFrame(frame);`,
    ms,
  );
// 400 pieces of 50 characters, 20 ms apart: a fast local model's pace.
const pieces = Array.from({ length: 400 }, (_, at) => [
  { message: { role: "assistant", content: prose(at, 50) }, done: false },
  { delayMs: 20 },
]).flat();
ollama.scriptChat([...pieces, { message: { role: "assistant", content: "" }, done: true }]);
// The watcher runs in the page from before Enter until the reply is in its
// thread, counting only the frames while the reply is shown streaming.
const box = await composer();
await box.sendKeys("Write the long report");
await driver.executeScript(
  `const state = { worst: 0, frames: 0, done: false, gaps: [] };
   window.__typewriterBench = state;
   let last = performance.now(); let seen = false;
   const frame = (t) => {
     const streaming = document.querySelector('[data-streaming=true]') !== null;
     if (streaming && seen) { state.worst = Math.max(state.worst, t - last); state.frames += 1; state.gaps.push(Math.round(t - last)); }
     seen = seen || streaming;
     last = t;
     if (!seen || streaming) requestAnimationFrame(frame); else state.done = true;
   };
   requestAnimationFrame(frame);`,
);
const typing = Date.now();
await box.sendKeys(Key.ENTER);
let shown;
for (;;) {
  shown = await driver.executeScript("return window.__typewriterBench");
  if (shown.done) break;
  await new Promise((resolve) => setTimeout(resolve, 50));
}
const elapsed = Date.now() - typing;
const idle = await frameGaps(Math.max(1000, Math.min(elapsed, 20000)));
const long = shown.gaps.filter((gap) => gap > 50).length;
console.log(
  `typewriter: 20000 characters shown in ${elapsed} ms over ${shown.frames} frames, longest frame gap ${shown.worst.toFixed(1)} ms, ${long} gaps over 50 ms; ` +
    `idle page over the same time: ${idle.frames} frames, longest gap ${idle.worst.toFixed(1)} ms, ${idle.long} gaps over 50 ms (goal: no task over 50 ms)`,
);
if (process.env.BENCH_DEBUG)
  console.log(
    shown.gaps
      .map((gap, at) => (gap > 40 ? `${at}:${gap}` : ""))
      .filter(Boolean)
      .join(" "),
  );

await app.close();
await ollama.close();
