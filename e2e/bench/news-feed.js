// Benchmark (not a test): the news feed in the real window, each figure beside
// a reference measured in the same run.
// - parseFeedDocument over a 500-item, 1.4 MB RSS document, beside a bare
//   DOMParser parse of the same text (goal: within 1.5×);
// - Refresh until the new cards are painted, beside the bare fetch_rss_feed
//   call plus the bare parse (goal: within 2×);
// - reading a 1.4 MB publisher page for the reader (its title and cleaned
//   copy), beside its bare HTML parse (goal: within 2×).
// The page's own parser and cleaner are bundled from their sources and run in
// the page. Under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/news-feed.js
import { mkdtempSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { rssDocument, startFakeFeedServer } from "../../testing/node/fake-feed-server.js";
import { launchIntoApp } from "../harness.js";
import { byButton, waitFor } from "../window-tools.js";

const root = fileURLToPath(new URL("../..", import.meta.url));
const rounds = 15;

async function pageModules() {
  const folder = mkdtempSync(path.join(tmpdir(), "tavorin-bench-"));
  const entry = path.join(folder, "entry.ts");
  writeFileSync(
    entry,
    `export { parseFeedDocument } from ${JSON.stringify(path.join(root, "ui/workspace/insights/feed-document.ts"))};
export { readArticlePage } from ${JSON.stringify(path.join(root, "ui/insights/reader/clean-article.ts"))};\n`,
  );
  const output = await build({
    configFile: false,
    logLevel: "silent",
    root,
    build: { write: false, minify: true, lib: { entry, formats: ["iife"], name: "newsFeedBench", fileName: "bench" } },
  });
  const chunks = (Array.isArray(output) ? output : [output]).flatMap((result) => result.output);
  return `${chunks.find((chunk) => chunk.type === "chunk").code}
${alternate}`;
}

// The reference and the figure are timed in turn, after one warm-up run of
// each, so that a change of the machine's load or a collection of garbage
// falls on both alike.
const alternate = `function alternate(rounds, reference, figure) {
  reference(); figure();
  const bare = []; const times = [];
  for (let i = 0; i < rounds; i++) {
    let t = performance.now(); reference(); bare.push(performance.now() - t);
    t = performance.now(); figure(); times.push(performance.now() - t);
  }
  return { bare, figure: times };
}`;

const items = (round) =>
  Array.from({ length: 500 }, (_, i) => ({
    title: `Round ${round} story ${i}: harbour works continue`,
    link: `https://publisher.example/${round}/story-${i}`,
    date: new Date(Date.now() - i * 60_000).toISOString(),
    summary: `<p>${"Dredging and berth works along the outer harbour continue this week with new tide gauges. ".repeat(30)}</p>`,
  }));

function publisherPage() {
  const paragraph = `<p class="body" style="margin:1em 0">${"The harbour board met on Monday to review the dredging plan and the ferry timetable. ".repeat(12)}<a href="/more">More</a> <img src="/img/a.png" alt=""></p>`;
  let body = "";
  while (body.length < 1_400_000) body += paragraph;
  return `<!doctype html><html><head><title>Harbour report</title><script>window.x = 1;</script></head><body><article>${body}</article></body></html>`;
}

const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
const load = () =>
  loadavg()
    .map((value) => value.toFixed(2))
    .join(", ");
const line = (label, figure, refLabel, ref) =>
  console.log(
    `${label}: median ${figure.toFixed(1)} ms  | ${refLabel}: median ${ref.toFixed(1)} ms  (ratio ${(figure / ref).toFixed(2)}×)`,
  );

const feeds = await startFakeFeedServer();
const feedUrl = feeds.serve("/bench/rss.xml", rssDocument("Bench Harbour", items(0)));
const document = rssDocument("Bench Harbour", items(0));
console.log(`feed document: ${(Buffer.byteLength(document) / 1e6).toFixed(2)} MB, 500 items; load average ${load()}`);
const modules = await pageModules();
const app = await launchIntoApp({ extraEnv: { TAVORIN_FETCH_ADMITTED_PEERS: feeds.peer } });
try {
  const { driver } = app;
  const now = new Date().toISOString();
  const metadata = { newsFeed: { feeds: [{ id: "feed-bench", url: feedUrl, title: "Bench Harbour", addedAt: now }] } };
  const created = await app.invoke("workspace_db_execute", {
    query:
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p-bench', 'Bench', '', 'active', 'standard', $1, $1, $2)",
    bindValues: [now, JSON.stringify(metadata)],
  });
  if (!created.ok) throw new Error(created.error);

  const parse = await driver.executeAsyncScript(
    `${modules}
    const [url, rounds, done] = arguments;
    (async () => {
      const text = await window.__TAVORIN_IPC__.invoke("fetch_rss_feed", { url });
      const { bare, figure: parsed } = alternate(rounds, () => new DOMParser().parseFromString(text, "application/xml"),
        () => newsFeedBench.parseFeedDocument(text, url, "Bench"));
      done({ bare, parsed });
    })().catch((error) => done({ error: String(error) }));`,
    feedUrl,
    rounds,
  );
  if (parse.error) throw new Error(parse.error);
  line("parseFeedDocument, 500 items / 1.4 MB", median(parse.parsed), "bare DOMParser parse", median(parse.bare));

  const html = publisherPage();
  const clean = await driver.executeScript(
    `${modules}
    const [html, rounds] = arguments;
    const { bare, figure: cleaned } = alternate(rounds, () => new DOMParser().parseFromString(html, "text/html"),
      () => newsFeedBench.readArticlePage(html, "https://publisher.example/report"));
    return { bare, cleaned };`,
    html,
    rounds,
  );
  line(
    `cleaning a ${(html.length / 1e6).toFixed(2)} MB publisher page`,
    median(clean.cleaned),
    "bare HTML parse",
    median(clean.bare),
  );

  await driver.get("app://localhost/projects/p-bench/insights/news-feed");
  await waitFor(driver, byButton("Refresh"), 30000);
  const refreshes = [];
  const references = [];
  for (let round = 1; round <= 7; round += 1) {
    feeds.serve("/bench/rss.xml", rssDocument("Bench Harbour", items(round)));
    const reference = await driver.executeAsyncScript(
      `const [url, done] = arguments;
      (async () => { const t = performance.now(); const text = await window.__TAVORIN_IPC__.invoke("fetch_rss_feed", { url });
        new DOMParser().parseFromString(text, "application/xml"); done(performance.now() - t); })().catch((e) => done(String(e)));`,
      feedUrl,
    );
    if (typeof reference !== "number") throw new Error(reference);
    await waitFor(driver, byButton("Refresh"));
    await driver.wait(
      async () =>
        driver.executeScript(
          "return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Refresh' && !b.disabled)",
        ),
      30000,
    );
    const took = await driver.executeAsyncScript(
      `const [round, done] = arguments;
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Refresh');
      const marker = 'Round ' + round + ' story 0:';
      const start = performance.now();
      const check = () => {
        if ([...document.querySelectorAll('article h3')].some((h) => h.textContent.startsWith(marker)))
          requestAnimationFrame(() => done(performance.now() - start));
        else if (performance.now() - start > 30000) done('no cards');
        else requestAnimationFrame(check);
      };
      button.click();
      check();`,
      round,
    );
    if (typeof took !== "number") throw new Error(`refresh ${round}: ${took}`);
    if (round > 1) {
      refreshes.push(took);
      references.push(reference);
    }
  }
  line("Refresh until its cards are painted", median(refreshes), "bare fetch_rss_feed + parse", median(references));
  // What painting a refresh's new cards costs this window by itself: copies of
  // 36 of the cards already shown put at the top of the list, timed until
  // painted the same way, with no fetch, parse, write or render of the page's own.
  const repaints = [];
  for (let round = 0; round < 7; round += 1) {
    repaints.push(
      await driver.executeAsyncScript(
        `const done = arguments[0];
        const cards = [...document.querySelectorAll('article h3')].map((h) => h.closest('article'));
        const list = cards[0].parentElement;
        const copies = cards.slice(0, 36).map((card) => card.cloneNode(true));
        const start = performance.now();
        list.prepend(...copies);
        requestAnimationFrame(() => requestAnimationFrame(() => {
          done(performance.now() - start);
          for (const copy of copies) copy.remove();
        }));`,
      ),
    );
  }
  console.log(
    `painting 36 new cards alone (copies put at the top of the list): median ${median(repaints).toFixed(1)} ms`,
  );
} finally {
  await app.close();
  await feeds.close();
}
console.log(`load average at the end: ${load()}`);
