// Benchmark (not a test): a thread of 200 messages, half of them long
// structured answers, opened and scrolled in the real window. Printed are the
// longest gap between animation frames while the thread opens and while it is
// scrolled from end to start (a long task on the page's thread shows as a long
// gap), beside opening an empty thread in the same run. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/assistant-long-thread.js
import { launchIntoApp } from "../harness.js";
import { byButton, waitFor, waitUntil } from "../window-tools.js";

const app = await launchIntoApp();
const { driver } = app;
await driver.manage().setTimeouts({ script: 120000 });
const words = "harbour berth crane tide quay pilot cargo ledger permit season booking storm".split(" ");
const prose = (seed, length) => {
  let text = "";
  for (let at = 0; text.length < length; at += 1) text += `${words[(seed * 7 + at * 3) % words.length]} `;
  return text.trim();
};
const answer = (seed) =>
  [
    `## Findings for week ${seed}`,
    `Insight: ${prose(seed, 160)}.`,
    `Recommendation: ${prose(seed + 1, 120)}. We can (a) ${prose(seed + 2, 30)}, (b) ${prose(seed + 3, 30)}, or (c) ${prose(seed + 4, 30)}.`,
    "| Item | Owner | Due |\n| --- | --- | --- |\n" +
      Array.from({ length: 6 }, (_, row) => `| ${prose(seed + row, 20)} | Ana | June ${row + 1} |`).join("\n"),
    ...Array.from({ length: 5 }, (_, at) => `- ${prose(seed + at, 90)} [${(at % 3) + 1}]`),
    `Warning: ${prose(seed + 5, 140)}.`,
    prose(seed + 6, 900),
  ].join("\n\n");
const at = (index) => new Date(Date.UTC(2026, 5, 1, 9, 0, index)).toISOString();
const messages = Array.from({ length: 200 }, (_, index) =>
  index % 2 === 0
    ? { id: `m-${index}`, role: "user", content: `Question ${index}: ${prose(index, 80)}?`, createdAt: at(index) }
    : {
        id: `m-${index}`,
        role: "assistant",
        content: answer(index),
        createdAt: at(index),
        modelProvider: "ollama",
        modelId: "fake:1b",
        citations: ["https://news.example/a", "https://news.example/b", "https://news.example/c"],
        followUpPrompts: ["One?", "Two?", "Three?"],
        tokenUsage: { inputTokens: 1200, outputTokens: 400 },
        contextWindowSize: 32768,
      },
);
const thread = (id, title, list) => ({
  id,
  title,
  createdAt: at(0),
  updatedAt: at(0),
  initialProjectContextProjectId: null,
  projectContextProjectId: null,
  messages: list,
});
await driver.executeScript("localStorage.setItem('tavorin-assistant-store', JSON.stringify(arguments[0]))", {
  state: {
    threads: [thread("bench-long", "Long thread", messages), thread("bench-empty", "Empty thread", [])],
    activeThreadId: null,
    composerProjectId: null,
    projectNarrativeVersionIdsByProjectId: {},
    sourceModesByProjectId: {},
  },
  version: 0,
});
await driver.get("app://localhost/assistant");
await waitFor(driver, byButton("Long thread"), 30000);

// Watches frame gaps from now until an element matches `settled` and then 300 ms more.
const watchFrames = (settled) =>
  driver.executeAsyncScript(
    `const [settled, done] = arguments;
   const check = () => document.querySelector(settled) !== null;
   let last = performance.now(); let worst = 0; let long = 0; let settledAt = null; const started = last;
   const frame = (t) => {
     const gap = t - last; worst = Math.max(worst, gap); if (gap > 50) long += 1; last = t;
     if (settledAt === null && check()) settledAt = t;
     if (settledAt !== null && t - settledAt > 300) return done({ worst, long, ms: settledAt - started });
     requestAnimationFrame(frame);
   };
   requestAnimationFrame(frame);`,
    settled,
  );
const open = async (title, settled) => {
  const watching = watchFrames(settled);
  await driver.findElement(byButton(title)).click();
  return watching;
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const wholeLong = "[data-testid=assistant-messages][data-messages-shown='200'] [data-message-id='m-0']";
const emptyShown = "[aria-label='Chat Flow']";

const longOpens = [];
const emptyOpens = [];
for (let round = 0; round < 5; round += 1) {
  emptyOpens.push(await open("Empty thread", emptyShown));
  longOpens.push(await open("Long thread", wholeLong));
}
// Scrolls the list from its end to its start in steps of 400 px, one a frame.
const scrolled = await driver.executeAsyncScript(
  `const done = arguments[0];
   const list = document.querySelector('[data-testid=assistant-messages]');
   list.scrollTop = list.scrollHeight;
   let last = performance.now(); let worst = 0; let long = 0; let steps = 0;
   const frame = (t) => {
     const gap = t - last; worst = Math.max(worst, gap); if (gap > 50) long += 1; last = t;
     if (list.scrollTop <= 0) return done({ worst, long, steps });
     list.scrollTop -= 400; steps += 1;
     requestAnimationFrame(frame);
   };
   requestAnimationFrame(frame);`,
);
await waitUntil(async () => true);
const worst = (runs) => Math.max(...runs.map((run) => run.worst));
console.log(
  `opening a 200-message thread: longest frame gap ${worst(longOpens).toFixed(1)} ms (median of the worst ${median(longOpens.map((run) => run.worst)).toFixed(1)} ms), ${longOpens.reduce((sum, run) => sum + run.long, 0)} gaps over 50 ms in 5 opens, whole after median ${median(longOpens.map((run) => run.ms)).toFixed(0)} ms`,
);
console.log(
  `opening an empty thread: longest frame gap ${worst(emptyOpens).toFixed(1)} ms (median of the worst ${median(emptyOpens.map((run) => run.worst)).toFixed(1)} ms), ${emptyOpens.reduce((sum, run) => sum + run.long, 0)} gaps over 50 ms in 5 opens`,
);
console.log(
  `scrolling the 200-message thread end to start in ${scrolled.steps} steps: longest frame gap ${scrolled.worst.toFixed(1)} ms, ${scrolled.long} gaps over 50 ms (goal: no task over 50 ms)`,
);

await app.close();
