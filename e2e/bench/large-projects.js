// Benchmark (not a test): the pages a large project opens, in the real window,
// beside the same pages of a small project measured in the same run. Each size
// gets a fresh workspace: a project of 10,000 tasks and 2,000 notes, and one of
// 100 tasks and 20 notes (the reference), each with a kanban board and a Gantt
// chart among its artifacts. For every page the figures are the time from the
// page load until its first content shows (is in the document and painted),
// and the longest stretch the main thread was held in the three seconds after
// that (a zero-delay timer's longest gap; the window's engine reports no
// long-task entries). Goals: the large
// project within twice the small one's figures. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/large-projects.js
// PAGES="kanban board,Gantt chart" before it measures only the pages named.
import { By } from "selenium-webdriver";
import { launchIntoApp } from "../harness.js";
import { waitFor } from "../window-tools.js";

const sizes = [
  { label: "small", tasks: 100, notes: 20 },
  { label: "large", tasks: 10000, notes: 2000 },
];
const runs = 5;
const allPages = [
  { name: "kanban board", path: "/projects/bench/actions/bench-board", content: By.css("article[data-task-id]") },
  { name: "Gantt chart", path: "/projects/bench/actions/bench-gantt", content: By.css("[role=row][data-task-id]") },
  {
    name: "actions table",
    path: "/projects/bench/actions?view=tasks",
    content: By.xpath("//*[starts-with(normalize-space(text()), 'Bench task')]"),
  },
  { name: "project overview", path: "/projects/bench", content: By.css("nav[aria-label='Project sections']") },
  { name: "Home", path: "/home", content: By.xpath("//*[contains(normalize-space(text()), 'Bench project')]") },
  // The page's own list: the project tree's knowledge folder shows note titles too, and sooner.
  {
    name: "knowledge page",
    path: "/projects/bench/knowledge",
    content: By.css("ul[aria-label='Knowledge items'] > li:not([data-growing-list-marker])"),
  },
];
const chosen = process.env.PAGES?.split(",")
  .map((name) => name.trim())
  .filter(Boolean);
const pages = chosen?.length ? allPages.filter((page) => chosen.includes(page.name)) : allPages;
if (pages.length === 0) throw new Error(`PAGES names none of: ${allPages.map((page) => page.name).join(", ")}`);
const statuses = ["todo", "in_progress", "blocked", "done"];
const pad = (n) => String(n).padStart(2, "0");
const day = (offset) => {
  const d = new Date(Date.UTC(2026, 0, 1 + offset));
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
};

async function seed(invoke, { tasks, notes }) {
  const batch = async (statements) => {
    const answer = await invoke("workspace_db_execute_batch", { statements });
    if (!answer.ok) throw new Error(String(answer.error));
  };
  const now = new Date().toISOString();
  const artifact = (id, type, title) => ({ id, type, title, description: title, createdAt: now });
  const metadata = {
    actionItems: [artifact("bench-board", "kanban_board", "Board"), artifact("bench-gantt", "gantt_chart", "Schedule")],
  };
  await batch([
    {
      query:
        "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('bench', 'Bench project', 'Large project benchmark', 'active', 'standard', $1, $1, $2)",
      bindValues: [now, JSON.stringify(metadata)],
    },
  ]);
  for (let start = 0; start < tasks; start += 2000) {
    await batch(
      Array.from({ length: Math.min(2000, tasks - start) }, (_, offset) => {
        const i = start + offset;
        return {
          query:
            "INSERT INTO tasks (id, project_id, title, description, status, priority, start_date, due_date, sort_order, created_at, updated_at, metadata) VALUES ($1, 'bench', $2, $3, $4, 'medium', $5, $6, $7, $8, $8, '{\"dateMode\":\"range\"}')",
          bindValues: [
            `bench-task-${i}`,
            `Bench task ${i}`,
            `Details of task ${i}.`,
            statuses[i % statuses.length],
            day(i % 300),
            day((i % 300) + 5),
            i,
            now,
          ],
        };
      }),
    );
  }
  for (let start = 0; start < notes; start += 1000) {
    await batch(
      Array.from({ length: Math.min(1000, notes - start) }, (_, offset) => {
        const i = start + offset;
        return {
          query:
            "INSERT INTO notes (id, project_id, title, content, created_at, updated_at) VALUES ($1, 'bench', $2, $3, $4, $4)",
          bindValues: [`bench-note-${i}`, `Bench note ${i}`, `Paragraph of note ${i}. `.repeat(20), now],
        };
      }),
    );
  }
}

// Loads the page fresh and answers [first content ms, longest main-thread stretch ms after it].
async function measure(driver, page) {
  await driver.get(`app://localhost${page.path}`);
  await waitFor(driver, page.content, 120000);
  // Found in the document is not yet shown: the content shows once the frame
  // after it is painted, and that paint is the page's own first content.
  const firstContent = await driver.executeAsyncScript(`
    const done = arguments[0];
    requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0));`);
  const longest = await driver.executeAsyncScript(`
    const done = arguments[0];
    let last = performance.now();
    let longest = 0;
    const end = last + 3000;
    const tick = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (now < end) setTimeout(tick, 0);
      else done(longest);
    };
    setTimeout(tick, 0);`);
  return [firstContent, longest];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figures = {};
for (const size of sizes) {
  const app = await launchIntoApp();
  try {
    await app.driver.manage().setTimeouts({ script: 120000 });
    await seed(app.invoke, size);
    for (const page of pages) {
      // The first load warms the caches and the lazily loaded code.
      await measure(app.driver, page);
      const samples = [];
      for (let run = 0; run < runs; run += 1) samples.push(await measure(app.driver, page));
      figures[`${size.label}:${page.name}`] = [median(samples.map((s) => s[0])), median(samples.map((s) => s[1]))];
    }
  } finally {
    await app.close();
  }
}

console.log(
  `median of ${runs} loads each; large: ${sizes[1].tasks} tasks, ${sizes[1].notes} notes; reference: ${sizes[0].tasks} tasks, ${sizes[0].notes} notes`,
);
for (const page of pages) {
  const [smallFirst, smallLong] = figures[`small:${page.name}`];
  const [largeFirst, largeLong] = figures[`large:${page.name}`];
  console.log(
    `${page.name.padEnd(17)} first content ${largeFirst.toFixed(0)} ms (reference ${smallFirst.toFixed(0)} ms, ${(largeFirst / smallFirst).toFixed(2)}x); ` +
      `longest stretch after ${largeLong.toFixed(0)} ms (reference ${smallLong.toFixed(0)} ms, ${(largeLong / Math.max(1, smallLong)).toFixed(2)}x); goal 2x`,
  );
}
