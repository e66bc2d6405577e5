// Benchmark (not a test): the anonymous memory of the app's process tree while
// in-app navigation cycles through ten pages of a seeded project (200 tasks,
// 30 notes): home, the project overview, planning, actions, knowledge, a note,
// history, search, settings and About. The same pages hold the same data on
// every cycle, so what grows is retained, not needed. Printed at 0 (idle, after
// one visit of each page), 200, 600 and 1,000 navigations, each after the
// window has settled, beside the idle figure of the same run. Under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/navigation-memory.js
// MARKS (default 0,200,600,1000) the navigation counts to report at; SETTLE_MS
// (default 15000) the wait before each reading; PAGES (default the ten above) a
// comma-separated list of paths to cycle instead, to narrow down which page
// keeps memory; COLLECTED=1 reads what a full collection leaves (see
// settledReading). Beside each reading, the mean time a page change took since
// the previous one (from pushState until the new content is shown), since
// giving memory back must not make pages slower; and the highest memory read
// while the pages changed (every 50 navigations), since what a steady run of
// work holds at its height is memory the machine must have too (a collector
// of the young generation alone took the tree past 400 MB).
import { launchIntoApp } from "../harness.js";
import { navigateInPage, pause } from "../window-tools.js";
import { appProcessOf, treeAnonymousKb } from "./process-memory.js";

const marks = (process.env.MARKS ?? "0,200,600,1000").split(",").map(Number);
const settleMs = Number(process.env.SETTLE_MS ?? 15000);
const progress = (text) => process.stderr.write(`${text}\n`);
const mb = (kb) => (kb / 1024).toFixed(1);

async function seed(invoke) {
  const run = async (query, bindValues = []) => {
    const result = await invoke("workspace_db_execute", { query, bindValues });
    if (!result.ok) throw new Error(`${query}: ${result.error}`);
  };
  const now = new Date().toISOString();
  await run(
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', 'A seeded project', 'active', 'standard', $1, $1, '{}')",
    [now],
  );
  const statuses = "CASE i % 4 WHEN 0 THEN 'todo' WHEN 1 THEN 'in_progress' WHEN 2 THEN 'in_review' ELSE 'done' END";
  await run(
    `INSERT INTO tasks (id, project_id, title, description, status, priority, start_date, due_date, sort_order, created_at, updated_at)
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
     SELECT 'task-' || i, 'p1', 'Task number ' || i, 'What task ' || i || ' is about', ${statuses}, 'medium',
            date('2026-01-01', '+' || (i % 90) || ' days'), date('2026-01-08', '+' || (i % 90) || ' days'), i, $1, $1 FROM n`,
    [now],
  );
  await run(
    `INSERT INTO notes (id, title, content, project_id, created_at, updated_at, metadata)
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
     SELECT 'note-' || i, 'Note number ' || i, '<p>Notes on topic ' || i || '</p>', 'p1', $1, $1, '{}' FROM n`,
    [now],
  );
}

const allPages = [
  "/home",
  "/projects/p1",
  "/projects/p1/planning",
  "/projects/p1/actions",
  "/projects/p1/knowledge",
  "/projects/p1/knowledge/note/note-1",
  "/history",
  "/search",
  "/settings",
  "/about",
];
const pages = process.env.PAGES ? process.env.PAGES.split(",") : allPages;

// With COLLECTED=1, a 48 MB buffer dropped at once takes the web process past
// the page extension's threshold, so its next check (every 10 s, within the
// settling time) collects in full and gives the freed memory back: what is
// read then is retained, not garbage waiting for a collection.
async function settledReading(driver, pid) {
  if (process.env.COLLECTED === "1")
    await driver.executeScript("let buffer = new Uint8Array(48 << 20); buffer.fill(1); buffer = null;");
  await pause(settleMs);
  const samples = [];
  for (let i = 0; i < 3; i += 1) {
    samples.push(treeAnonymousKb(pid));
    await pause(1000);
  }
  return samples.sort((a, b) => a.total - b.total)[1];
}

// WebKit refuses more than 100 pushState calls in 10 s; the fastest pages are
// kept to one navigation per 110 ms.
const minimumSpacingMs = 110;
let lastNavigation = 0;
async function spacedNavigate(driver, pathname) {
  const wait = lastNavigation + minimumSpacingMs - Date.now();
  if (wait > 0) await pause(wait);
  lastNavigation = Date.now();
  return navigateInPage(driver, pathname);
}

const app = await launchIntoApp();
try {
  await app.driver.manage().setTimeouts({ script: 30000 });
  await seed(app.invoke);
  const pid = appProcessOf(app.home);
  let count = 0;
  // One visit of each page first: idle is the app with every page's code loaded once.
  for (const pathname of pages) await spacedNavigate(app.driver, pathname);
  const readings = [];
  for (const mark of marks) {
    let spentMs = 0;
    let highestKb;
    const from = count;
    while (count < mark) {
      spentMs += await spacedNavigate(app.driver, pages[count % pages.length]);
      count += 1;
      if (count % 50 === 0) highestKb = Math.max(highestKb ?? 0, treeAnonymousKb(pid).total);
      if (count % 100 === 0) progress(`${count} navigations`);
    }
    const reading = await settledReading(app.driver, pid);
    readings.push({ mark, reading, highestKb, meanMs: count > from ? spentMs / (count - from) : undefined });
    progress(
      `at ${mark}: ${mb(reading.total)} MB (${Object.entries(reading.byName)
        .map(([n, kb]) => `${n} ${mb(kb)}`)
        .join(", ")})`,
    );
  }
  const idle = readings[0].reading.total;
  console.log("\nAnonymous memory (heap, anonymous mappings and JIT code, PSS) of the app's process tree");
  console.log(
    "navigations  MB      × idle   growth since the previous reading   highest while navigating   mean page change before it",
  );
  let previous = idle;
  for (const { mark, reading, highestKb, meanMs } of readings) {
    const highest = highestKb === undefined ? " ".repeat(9) : `${mb(highestKb).padStart(6)} MB`;
    const pageChange = meanMs === undefined ? "" : `${meanMs.toFixed(0).padStart(8)} ms`;
    console.log(
      `${String(mark).padStart(11)}  ${mb(reading.total).padStart(6)}  ${(reading.total / idle).toFixed(2).padStart(6)}   ${mb(reading.total - previous).padStart(6)} MB${" ".repeat(28)}${highest}${" ".repeat(10)}${pageChange}`,
    );
    previous = reading.total;
  }
  const last = readings.at(-1);
  const first = readings.find((r) => r.mark > 0) ?? last;
  if (last.mark > first.mark)
    console.log(
      `growth after the first reading: ${mb(((last.reading.total - first.reading.total) * 1000) / (last.mark - first.mark))} MB per 1,000 navigations`,
    );
} finally {
  await app.close();
}
