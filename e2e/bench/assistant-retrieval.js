// Benchmark (not a test): the assistant's retrieval in the real window against
// a fake Ollama, on a project of 2,000 tasks, 30 frameworks and about 5,000
// knowledge chunks: the time from the page receiving Enter to the model
// request's first bytes at the fake (classification, the four retrievers,
// prompt building), and to the whole request, beside the knowledge search of
// the same question alone (embedding the question, the k-nearest query over
// the same chunks) in the same run.
// Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/assistant-retrieval.js
import { Key } from "selenium-webdriver";
import { startFakeOllama } from "../../testing/node/fake-ollama.js";
import { launchIntoApp } from "../harness.js";
import { waitFor, waitUntil } from "../window-tools.js";

const ollama = await startFakeOllama();
const app = await launchIntoApp();
const { driver, invoke } = app;
await driver.manage().setTimeouts({ script: 600000 });
const now = new Date().toISOString();
const run = async (query, bindValues = []) => {
  const result = await invoke("workspace_db_execute", { query, bindValues });
  if (!result.ok) throw new Error(String(result.error));
};
const words = "harbour berth crane tide quay pilot cargo ledger permit season booking storm".split(" ");
const prose = (seed, length) => {
  let text = "";
  for (let at = 0; text.length < length; at += 1) text += `${words[(seed * 7 + at * 3) % words.length]} `;
  return text;
};

await run(
  "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('bench', 'Bench', 'Harbour works.', 'active', 'standard', $1, $1, '{}')",
  [now],
);
await run(
  `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
   INSERT INTO tasks (id, project_id, title, status, priority, due_date, created_at, updated_at)
   SELECT 'task-' || i, 'bench', 'Task number ' || i, CASE i % 5 WHEN 0 THEN 'blocked' WHEN 1 THEN 'done' ELSE 'todo' END,
          CASE i % 4 WHEN 0 THEN 'critical' WHEN 1 THEN 'high' ELSE 'medium' END, date('now', (i % 60 - 30) || ' days'), $1, $1 FROM n`,
  [now],
);
for (let index = 0; index < 30; index += 1) {
  await run(
    "INSERT INTO framework_instances (id, template_id, project_id, title, created_at, updated_at) VALUES ($1, 'template-opord', 'bench', $2, $3, $3)",
    [`fw-${index}`, `Order ${index}`, now],
  );
  for (const key of [
    "mission.statement",
    "situation.enemy_forces",
    "situation.assumptions",
    "execution.concept_of_operations",
  ]) {
    await run(
      "INSERT INTO framework_sections (id, instance_id, section_key, content, sort_order, created_at, updated_at) VALUES ($1, $2, $3, $4, 0, $5, $5)",
      [`fw-${index}-${key}`, `fw-${index}`, key, prose(index, 400), now],
    );
  }
}
// Ten chunks a note (900-character windows stepping 720).
// BENCH_NOTES sets fewer notes for a quick look; the figures are for 500.
const noteCount = Number(process.env.BENCH_NOTES ?? 500);
for (let index = 0; index < noteCount; index += 1) {
  await run(
    "INSERT INTO notes (id, title, content, project_id, created_at, updated_at) VALUES ($1, $2, $3, 'bench', $4, $4)",
    [`note-${index}`, `Note ${index}`, prose(index, 7300), now],
  );
}
const settings = {
  ollamaBaseUrl: ollama.baseUrl,
  selectedOllamaModel: "fake:1b",
  selectedChatModelProvider: "ollama",
  selectedChatModelId: "fake:1b",
  followUpAgentEnabled: false,
  assistantAdvancedRagTimeoutMs: 10000,
  assistantAdvancedOllamaIdleTimeoutMs: 10000,
};
await run("INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)", [
  JSON.stringify(settings),
]);
await driver.executeScript(
  "localStorage.setItem('tavorin-assistant-store', JSON.stringify({ state: { threads: [], activeThreadId: null, composerProjectId: 'bench', projectNarrativeVersionIdsByProjectId: {}, sourceModesByProjectId: {} }, version: 0 }))",
);
await driver.get("app://localhost/assistant");
const count = async (query) => {
  const rows = await invoke("workspace_db_select", { query, bindValues: [] });
  return rows.ok ? Number(rows.value[0]?.n ?? 0) : 0;
};
// The page indexes the project's notes; every chunk falls back to the hash embedding here.
const indexing = Date.now();
await waitUntil(
  async () =>
    (await count(
      "SELECT COUNT(*) AS n FROM knowledge_chunk_map WHERE project_id = 'bench' AND source_type = 'note'",
    )) >=
    noteCount * 10,
  900000,
  1000,
);
const chunks = await count("SELECT COUNT(*) AS n FROM knowledge_chunk_map WHERE project_id = 'bench'");
console.log(
  `seeded: 2000 tasks, 30 frameworks, ${chunks} knowledge chunks (indexed in ${((Date.now() - indexing) / 1000).toFixed(0)} s)`,
);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// The knowledge search a send makes, alone: the same call through the page's
// registered search, timed in the page.
const knowledgeSearch = (question) =>
  driver.executeAsyncScript(
    `const [question, baseUrl, done] = arguments;
   const started = performance.now();
   window.__TAVORIN_AUTOMATION__.searchForChat("bench", question, { ollamaBaseUrl: baseUrl }, { maxResults: 3 })
     .then(() => done(performance.now() - started), (error) => done(-1));`,
    question,
    ollama.baseUrl,
  );

// Both timings start from a quiet page (five frames in a row on time, or 3 s
// at most): the previous reply's own work, its drawing and its title, would
// otherwise fall into whichever is timed next.
const quiet = () =>
  driver.executeAsyncScript(
    `const done = arguments[0];
   const deadline = performance.now() + 3000;
   let last = performance.now();
   let calm = 0;
   const frame = (t) => {
     calm = t - last < 25 ? calm + 1 : 0;
     last = t;
     if (calm >= 5 || t > deadline) done(calm >= 5);
     else requestAnimationFrame(frame);
   };
   requestAnimationFrame(frame);`,
  );

// A send to a new chat moves to the thread's own page, which draws its own composer.
const composer = () => waitFor(driver, { css: "textarea[aria-label='Message']" }, 30000);
const sends = [];
const wholes = [];
const searches = [];
const questions = [
  "What are the risks?",
  "What is blocked?",
  "Summarize the project",
  "What is next?",
  "How is our progress?",
  "What is overdue?",
  "Which priorities matter?",
  "Where are we with the harbour works?",
  "What should I do today?",
  "Which tasks are late?",
  "What changed this week?",
  "Who owns the crane permit?",
  "What did the notes say about the tide?",
  "Give me a status update",
  "What are the main dependencies?",
];
for (const [index, question] of questions.entries()) {
  ollama.scriptChat([{ message: { role: "assistant", content: `Answer ${index}.` }, done: true }]);
  const before = ollama.requests.length;
  const box = await composer();
  // Typed first: the clock starts when the page receives Enter (the driver's
  // own round trip to deliver the key is not the send's), read on the same
  // system clock as the fake's arrival time.
  await box.sendKeys(question);
  await driver.executeScript(
    `window.__sentAt = null;
     document.addEventListener("keydown", (event) => { if (event.key === "Enter") window.__sentAt = Date.now(); }, { capture: true, once: true });`,
  );
  await quiet();
  await box.sendKeys(Key.ENTER);
  await waitUntil(() => ollama.requests.slice(before).some((request) => request.path === "/api/chat"), 60000, 5).catch(
    async (error) => {
      console.log(
        "no model request; the page says:",
        await driver.executeScript("return document.querySelector('[aria-label=\"Assistant chat\"]')?.innerText"),
      );
      throw error;
    },
  );
  const request = ollama.requests.slice(before).find((request) => request.path === "/api/chat");
  // Read only now: a script run in the page while the send is under way would
  // take the page's and the window's main threads from it.
  const started = await driver.executeScript("return window.__sentAt");
  const answered = () =>
    driver.executeScript(
      "return [...document.querySelectorAll('[data-message-role=assistant] [data-answer-text]')].some((node) => node.textContent.trim() === arguments[0])",
      `Answer ${index}.`,
    );
  await waitUntil(answered, 30000, 20).catch(async (error) => {
    console.log(
      "no answer shown; the page says:",
      await driver.executeScript("return document.querySelector('[aria-label=\"Assistant chat\"]')?.innerText"),
    );
    throw error;
  });
  // The first send also loads the project's data; it is reported but not counted.
  if (index > 0) {
    sends.push(request.firstByteAt - started);
    wholes.push(request.receivedAt - started);
  }
  await quiet();
  searches.push(Math.round(await knowledgeSearch(question)));
  console.log(
    `send ${index + 1}: ${request.firstByteAt - started} ms to the model request's first bytes (${request.receivedAt - started} ms to all of it); knowledge search alone ${searches.at(-1)} ms`,
  );
}
const send = median(sends);
const whole = median(wholes);
const search = median(searches);
const times = (value) => `${(value / Math.max(1, search)).toFixed(2)}x`;
console.log(
  `retrieval: median ${send} ms from Enter to the model request's first bytes (${times(send)}; goal 1.5x or less), ${whole} ms to all of it (${times(whole)}); knowledge search alone median ${search} ms`,
);

await app.close();
await ollama.close();
