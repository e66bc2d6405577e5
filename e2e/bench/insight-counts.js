// Benchmark (not a test): the time the window takes to recompute the insight
// counts of every project after one review event, over 30 projects of 100
// tasks each, every task with a progress note and every project with a stored
// list of AI recommendations. Printed beside, from the same page and run: one
// bare JSON parse of the same storage keys, and two idle frames (what the
// event's measurement includes besides the counting). Under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/insight-counts.js
// ROUNDS (default 15) the events measured; the median is printed.
import { launchIntoApp } from "../harness.js";
import { pause } from "../window-tools.js";

const rounds = Number(process.env.ROUNDS ?? 15);
const projects = 30;
const tasksPerProject = 100;
const note = (i) => ({
  taskSummary: `Task ${i} is in progress on the board.`,
  howItRelates: "Without a strategy narrative, capture the outcome.",
  whyImportant: "This task is part of the visible delivery path.",
  risks: "Watch for dependency chains.",
  waysToAccomplish: "Drive it to done.",
});

async function seed(invoke) {
  const run = async (query, bindValues = []) => {
    const result = await invoke("workspace_db_execute", { query, bindValues });
    if (!result.ok) throw new Error(`${query}: ${result.error}`);
  };
  const now = new Date().toISOString();
  for (let p = 1; p <= projects; p += 1) {
    const metadata = {
      actionItems: [{ id: `board-${p}`, title: "Board", type: "kanban_board", description: "", createdAt: now }],
    };
    await run(
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ($1, $2, 'Seeded', 'active', 'standard', $3, $3, $4)",
      [`p${p}`, `Project ${p}`, now, JSON.stringify(metadata)],
    );
    await run(
      `INSERT INTO tasks (id, project_id, title, status, priority, sort_order, metadata, created_at, updated_at)
       WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${tasksPerProject})
       SELECT 'p${p}-t' || i, 'p${p}', 'Task ' || i, 'in_progress', 'medium', i, $1, $2, $2 FROM n`,
      [JSON.stringify({ appliedArtifactIds: [`board-${p}`] }), now],
    );
  }
}

function storage() {
  const notes = {};
  const ai = {};
  for (let p = 1; p <= projects; p += 1) {
    const perTask = {};
    for (let i = 1; i <= tasksPerProject; i += 1) perTask[`p${p}-t${i}`] = note(i);
    notes[`p${p}`] = { [`board-${p}`]: { kind: "perTask", notes: perTask } };
    ai[`p${p}`] = {
      generatedAt: new Date().toISOString(),
      modelValue: "ollama::m",
      reasoningLevel: "high",
      items: Array.from({ length: 10 }, (_, i) => ({
        category: "Tasks",
        title: `Item ${i}`,
        detail: "Do the next thing.",
      })),
    };
  }
  return { "tavorin-insights-progress-notes": notes, "tavorin-insights-recommendations-ai": ai };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const app = await launchIntoApp();
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 60000 });
  await seed(app.invoke);
  await driver.executeScript(
    "for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, JSON.stringify(value));",
    storage(),
  );
  await driver.navigate().refresh();
  await pause(8000);
  const measure = (withEvent) =>
    driver.executeAsyncScript(
      `const [withEvent, done] = arguments;
     const started = performance.now();
     if (withEvent) window.dispatchEvent(new CustomEvent("tavorin:insights-recommendation-review-state-changed", { detail: { projectId: "p1" } }));
     requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - started)));`,
      withEvent,
    );
  const parse = () =>
    driver.executeScript(
      `const started = performance.now();
     for (const key of ["tavorin-insights-progress-notes", "tavorin-insights-recommendations-ai", "tavorin-insights-progress-review-state",
       "tavorin-insights-recommendation-review-state", "tavorin-insights-trends-analysis-review-state"]) {
       const text = localStorage.getItem(key);
       if (text) JSON.parse(text);
     }
     return performance.now() - started;`,
    );
  const events = [];
  const idle = [];
  const parses = [];
  for (let round = 0; round < rounds; round += 1) {
    events.push(await measure(true));
    idle.push(await measure(false));
    parses.push(await parse());
    await pause(300);
  }
  const bytes = await driver.executeScript(
    "return (localStorage.getItem('tavorin-insights-progress-notes') ?? '').length + (localStorage.getItem('tavorin-insights-recommendations-ai') ?? '').length",
  );
  console.log(
    `\nInsight counts of ${projects} projects x ${tasksPerProject} tasks (${(bytes / 1024).toFixed(0)} KB of stored insights), median of ${rounds}`,
  );
  console.log(`  one review event, counts recomputed, two frames  ${median(events).toFixed(1).padStart(7)} ms`);
  console.log(`  two idle frames (reference)                      ${median(idle).toFixed(1).padStart(7)} ms`);
  console.log(`  one bare JSON parse of the keys (reference)      ${median(parses).toFixed(1).padStart(7)} ms`);
  console.log(
    `  event minus idle frames, over the bare parse     ${((median(events) - median(idle)) / Math.max(0.01, median(parses))).toFixed(2).padStart(7)} x`,
  );
} finally {
  await app.close();
}
