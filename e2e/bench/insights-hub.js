// Benchmark (not a test): "/insights" across all work over 50 projects of 200
// tasks with 20 retained articles each, from the in-app navigation to it until
// Today's Priorities lists its moves, beside the bare reads the
// page makes (every task, the project list, each project's retained articles)
// timed through the same bridge in the same run. Rounds alternate, each after a
// fresh load of the home page so no read is cached. Under Xvfb:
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
const bareReads = () =>
  driver.executeAsyncScript(
    `const [projects, done] = arguments;
     const ipc = window.__TAVORIN_IPC__;
     const select = (query, bindValues = []) => ipc.invoke("workspace_db_select", { query, bindValues });
     (async () => {
       const started = performance.now();
       await Promise.all([
         select("SELECT * FROM tasks ORDER BY updated_at DESC, sort_order ASC"),
         select("SELECT * FROM projects ORDER BY updated_at DESC"),
         ...Array.from({ length: projects }, (_, i) => select("SELECT * FROM news_articles WHERE project_id = $1 AND last_seen_at >= $2", ["p" + (i + 1), "1970-01-01"])),
       ]);
       done(performance.now() - started);
     })();`,
    projects,
  );

const hubVisit = async () => {
  await driver.get("app://localhost/home");
  await waitFor(driver, By.xpath("//nav[@aria-label='Quick controls']//button[.//span[normalize-space()='Zivezed']]"), 30000);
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
const reads = [];
const visits = [];
await hubVisit();
for (let round = 0; round < rounds; round += 1) {
  await driver.get("app://localhost/home");
  reads.push(await bareReads());
  visits.push(await hubVisit());
}
console.log(`bare reads (${projects} projects, ${projects * 200} tasks, ${projects * 20} articles): median ${median(reads).toFixed(1)} ms`);
console.log(`"/insights" All Work until the priorities are painted: median ${median(visits).toFixed(1)} ms`);
console.log(`ratio: ${(median(visits) / median(reads)).toFixed(2)}× the bare reads (goal within 1.5×)`);
await app.close();
