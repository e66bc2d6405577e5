// Benchmark (not a test): "/insights" across all work over 50 projects of 200
// tasks with 20 retained articles each, from the in-app navigation to it until
// Today's Priorities lists its moves, beside the bare reads the page makes for
// it timed through the same bridge in the same run: the project list and every
// task, the very statements of the project and task reads. The retained
// articles are read only while the Signals card is shown, so they are in
// neither. Rounds alternate, each after a fresh load of the home page, and both
// start from the same state: Home drawn and its start-up reads over (with 50
// projects they fill the database's queue for seconds on a loaded machine, and
// whichever measure meets them pays for them). The same pair is also timed at
// once after Home is drawn, start-up reads and all, for information. Under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/insights-hub.js
// ROUNDS (default 7) the number of rounds.
import { By } from "selenium-webdriver";
import { launchIntoApp } from "../harness.js";
import { waitFor } from "../window-tools.js";

const rounds = Number(process.env.ROUNDS ?? 7);
const projects = 50;

const app = await launchIntoApp();
const run = async (query, bindValues = []) => {
  const result = await app.invoke("workspace_db_execute", { query, bindValues });
  if (!result.ok) throw new Error(`${query}: ${result.error}`);
};
const now = new Date().toISOString();
await run(
  `INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata)
   WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${projects})
   SELECT 'p' || i, 'Project ' || i, '', 'active', 'standard', $1, $1, '{}' FROM n`,
  [now],
);
await run(
  `INSERT INTO tasks (id, project_id, title, description, status, priority, owner, due_date, sort_order, created_at, updated_at, metadata)
   WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${projects * 200 - 1})
   SELECT 'task-' || i, 'p' || (i % ${projects} + 1), 'Task ' || i, '', CASE i % 4 WHEN 0 THEN 'todo' WHEN 1 THEN 'in_progress' WHEN 2 THEN 'blocked' ELSE 'done' END,
          CASE i % 3 WHEN 0 THEN 'high' WHEN 1 THEN 'medium' ELSE 'low' END, '', date('now', ((i % 30) - 10) || ' days'), i, $1, $1, '{}' FROM n`,
  [now],
);
await run(
  `INSERT INTO news_articles (id, project_id, article_key, article_id, title, link, published_at, summary, author, feed_title, feed_url, first_fetched_at, last_seen_at)
   WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${projects * 20 - 1})
   SELECT 'news-article-' || i, 'p' || (i % ${projects} + 1), 'key-' || i, 'a-' || i, 'Article ' || i, 'https://news.example/' || i, $1, 'Summary', NULL,
          'Port news', 'https://news.example/feed', $1, $1 FROM n`,
  [now],
);

const { driver } = app;
// A loaded machine may take longer than the driver's default 30 s per script.
await driver.manage().setTimeouts({ script: 120000 });
// The statements of the project list read and of the read of every task.
const projectListQuery = `SELECT p.id, p.name, p.description, p.status, p.experience_mode, p.created_at, p.updated_at, p.metadata,
              (SELECT COUNT(*) FROM notes n WHERE n.project_id = p.id) AS note_count,
              (SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id) AS task_count
         FROM projects p
        ORDER BY p.updated_at DESC`;
const taskColumns =
  "id, project_id, title, description, status, priority, owner, parent_id, start_date, due_date, completed_at, " +
  "impact_score, effort_points, sort_order, group_field, created_at, updated_at, metadata";
const everyTaskQuery = `SELECT ${taskColumns} FROM tasks ORDER BY updated_at DESC, sort_order ASC`;

// A fresh Home, drawn, once nothing else is queued at the database: twenty
// trivial reads in a row, each answered within 30 ms.
const freshHome = async (settled) => {
  await driver.get("app://localhost/home");
  await waitFor(
    driver,
    By.xpath("//nav[@aria-label='Quick controls']//button[.//span[normalize-space()='Zivezed']]"),
    30000,
  );
  if (!settled) return;
  await driver.executeAsyncScript(
    `const done = arguments[0];
     const ipc = window.__TAVORIN_IPC__;
     (async () => {
       const started = performance.now();
       for (let quick = 0; quick < 20 && performance.now() - started < 90000;) {
         const sent = performance.now();
         await ipc.invoke("workspace_db_select", { query: "SELECT 1 AS one", bindValues: [] });
         quick = performance.now() - sent < 30 ? quick + 1 : 0;
         await new Promise((resolve) => setTimeout(resolve, 50));
       }
       done();
     })();`,
  );
};

const bareReads = async (settled) => {
  await freshHome(settled);
  return driver.executeAsyncScript(
    `const [queries, done] = arguments;
     const ipc = window.__TAVORIN_IPC__;
     (async () => {
       const started = performance.now();
       await Promise.all(queries.map((query) => ipc.invoke("workspace_db_select", { query, bindValues: [] })));
       done(performance.now() - started);
     })();`,
    [projectListQuery, everyTaskQuery],
  );
};

const hubVisit = async (settled) => {
  await freshHome(settled);
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const started = performance.now();
     // The router follows the address as it does for the back button.
     history.pushState({}, "", "/insights");
     dispatchEvent(new PopStateEvent("popstate", { state: history.state }));
     const painted = () => document.querySelectorAll("section[aria-label=\\"Today's Priorities\\"] li").length >= 3;
     const check = () => (painted() ? requestAnimationFrame(() => done(performance.now() - started)) : setTimeout(check, 5));
     check();`,
  );
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const timings = { settled: { reads: [], visits: [] }, busy: { reads: [], visits: [] } };
await hubVisit(true);
for (let round = 0; round < rounds; round += 1) {
  for (const state of ["settled", "busy"]) {
    timings[state].reads.push(await bareReads(state === "settled"));
    timings[state].visits.push(await hubVisit(state === "settled"));
  }
}
const { settled, busy } = timings;
const list = (values) => values.map((value) => value.toFixed(0)).join(", ");
console.log(`rounds, settled: reads ${list(settled.reads)}; visits ${list(settled.visits)}`);
console.log(`rounds, at once: reads ${list(busy.reads)}; visits ${list(busy.visits)}`);
console.log(
  `bare reads (${projects} projects, ${projects * 200} tasks, ${projects * 20} retained articles): median ${median(settled.reads).toFixed(1)} ms`,
);
console.log(`"/insights" All Work until the priorities are painted: median ${median(settled.visits).toFixed(1)} ms`);
console.log(`ratio: ${(median(settled.visits) / median(settled.reads)).toFixed(2)}× the bare reads (goal within 1.5×)`);
console.log(
  `at once after Home is drawn, beside its start-up reads: bare reads median ${median(busy.reads).toFixed(1)} ms, ` +
    `"/insights" median ${median(busy.visits).toFixed(1)} ms, ratio ${(median(busy.visits) / median(busy.reads)).toFixed(2)}×`,
);
await app.close();
