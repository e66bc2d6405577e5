// The news feed's "Find Sources" dialog in the real window: the fake Ollama
// suggests feeds, the news aggregator's search feed for the project comes
// first, every suggestion is fetched once from publishers on 127.0.0.1 (over
// TLS, as the aggregator speaks), a saved feed reads "Already added", a
// missing one "Unavailable", an ftp one is dropped, and "Add selected feeds"
// saves the validated ones (screenshot); Generate Keywords then turns a
// knowledge document into saved keyword filters.
import assert from "node:assert/strict";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { rssDocument, startFakeFeedServer } from "../testing/node/fake-feed-server.js";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byHeading,
  byText,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const story = (i, title) => ({
  title,
  link: `https://port.example/story-${i}`,
  date: new Date(Date.now() - i * 3_600_000).toISOString(),
  summary: title,
});

async function sql(app, query, bindValues = [], command = "workspace_db_execute") {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

describe("the find sources dialog", () => {
  let stopWindowManager;
  let feeds;
  let ollama;
  before(async () => {
    stopWindowManager = await startWindowManager();
    feeds = await startFakeFeedServer({ tls: true });
    ollama = await startFakeOllama();
  });
  after(async () => {
    await ollama?.close();
    await feeds?.close();
    await stopWindowManager?.();
  });

  it("suggests, checks and adds feeds for a project", { timeout: 240000 }, async () => {
    feeds.serve(
      "/rss/search",
      rssDocument('"Harbour Watch" - Google News', [
        story(0, "Harbour Watch expands"),
        story(1, "Harbour Watch report"),
      ]),
    );
    const portFeed = feeds.serve(
      "/port/rss.xml",
      rssDocument("Port Authority News", [story(2, "Dredging starts"), story(3, "New berth"), story(4, "Pilot rules")]),
    );
    const savedFeed = feeds.serve("/gazette/rss.xml", rssDocument("Harbour Gazette", [story(5, "Tides")]));
    const missingFeed = `${feeds.baseUrl}/missing/rss.xml`;
    const suggestion = (title, url) => ({
      title,
      url,
      category: "industry",
      rationale: `${title} follows the harbour.`,
    });
    const keywordAnswer = '```json\n{"keywords": ["dredging", " tide gauges ", "Port Authority"]}\n```';
    ollama.answerOneShot((body) =>
      body.format?.required?.[0] === "keywords"
        ? keywordAnswer
        : `<think>The project watches a harbour.</think>\n\`\`\`json\n${JSON.stringify({
            suggestions: [
              suggestion("Port Authority", portFeed),
              suggestion("Gazette again", `${savedFeed.toUpperCase().replace("HTTPS", "https")}/`),
              suggestion("Closed feed", missingFeed),
              suggestion("Old archive", "ftp://files.example/harbour.xml"),
            ],
          })}\n\`\`\``,
    );

    const app = await launchIntoApp({
      extraEnv: {
        TAVORIN_FETCH_ADMITTED_PEERS: feeds.peer,
        TAVORIN_FETCH_CA_BUNDLE: feeds.caBundle,
        TAVORIN_NEWS_AGGREGATOR_HOST: feeds.peer,
      },
    });
    try {
      const { driver } = app;
      const window = await findWindow("^Tavorin$");
      spawnSync("xdotool", ["windowsize", window, "1600", "1000"]);
      const now = new Date().toISOString();
      const metadata = {
        newsFeed: { feeds: [{ id: "feed-saved", url: savedFeed, title: "Harbour Gazette", addedAt: now }] },
      };
      await sql(
        app,
        "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p-harbour', ' Harbour Watch ', 'Port operations and tides', 'active', 'standard', $1, $1, $2)",
        [now, JSON.stringify(metadata)],
      );
      await sql(
        app,
        "INSERT INTO documents (id, project_id, name, file_path, mime_type, kind, extracted_text, summary) VALUES ('doc-tides', 'p-harbour', 'Tide survey.pdf', 'tavorin-files://document/doc-tides', 'application/pdf', 'pdf', 'Tide gauges along the quay', 'Survey of tide gauges and dredging depths')",
      );
      await sql(app, "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)", [
        JSON.stringify({
          ollamaBaseUrl: ollama.baseUrl,
          selectedOllamaModel: "fake:1b",
          selectedChatModelProvider: "ollama",
          selectedChatModelId: "fake:1b",
        }),
      ]);
      await driver.get("app://localhost/projects/p-harbour/insights/news-feed");
      await waitFor(driver, byHeading("News Feed"), 20000);
      await click(driver, byButton("Links"));
      await click(driver, byButton("Find Sources"));
      await waitFor(driver, byText("Step 1 · Context"));
      await click(driver, byButton("Next"));
      await waitUntil(
        async () =>
          await driver.executeScript(
            "return [...document.querySelectorAll('[role=dialog] select')].some((s) => s.value === 'ollama::fake:1b')",
          ),
        20000,
      );
      await click(driver, byButton("Find sources"));

      const list = await waitFor(driver, By.css("[aria-label='Suggested feeds']"), 60000);
      const rows = await list.findElements(By.css("li"));
      const titles = await Promise.all(rows.map((row) => row.getAttribute("aria-label")));
      assert.deepEqual(titles, ["Google News: Harbour Watch", "Port Authority", "Gazette again", "Closed feed"]);
      const chip = async (title) =>
        (
          await driver.findElement(By.xpath(`//li[@aria-label='${title}']//span[contains(@class,'rounded-full')]`))
        ).getText();
      assert.deepEqual(await Promise.all(titles.map(chip)), ["Validated", "Validated", "Already added", "Unavailable"]);
      await waitFor(driver, byText("3 articles found"));
      assert.ok(
        feeds.targets.some((target) => target === "/rss/search?q=Harbour+Watch&hl=en-US&gl=US&ceid=US%3Aen"),
        feeds.targets.join("\n"),
      );
      assert.equal(await driver.findElement(By.css("input[aria-label='Add Closed feed']")).isEnabled(), false);
      const request = ollama.requests.find((entry) => entry.path === "/api/chat");
      assert.equal(request.body.options.num_predict, 2600);
      assert.match(
        request.body.messages[0].content,
        new RegExp(`pattern: ${feeds.baseUrl.replace(/[.]/g, "\\.")}/rss/search\\?q=<query>`),
      );
      screenshotWindow(window, path.join(shots, "find-sources-review.png"));

      await click(driver, byButton("Add selected feeds"));
      await waitUntil(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 20000);
      const stored = await sql(app, "SELECT metadata FROM projects WHERE id = 'p-harbour'", [], "workspace_db_select");
      const urls = JSON.parse(stored[0].metadata).newsFeed.feeds.map((feed) => feed.url);
      assert.deepEqual(urls, [
        `${feeds.baseUrl}/rss/search?q=Harbour+Watch&hl=en-US&gl=US&ceid=US%3Aen`,
        portFeed,
        savedFeed,
      ]);
      await waitFor(driver, byText("Port Authority News"), 30000);

      // Generate Keywords: the document grounds the model, whose fenced list becomes saved filters.
      await click(driver, byButton("Feed"));
      await click(driver, byButton("Show keyword actions"));
      await click(driver, byButton("Generate Keywords"));
      await waitFor(driver, byText("Tide survey.pdf"), 20000);
      await waitUntil(
        async () =>
          await driver.executeScript(
            "return [...document.querySelectorAll('[role=dialog] select')].some((s) => s.value === 'ollama::fake:1b')",
          ),
        20000,
      );
      await click(driver, byButton("Generate keywords"));
      await waitUntil(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 30000);
      const keywordRequest = ollama.requests.filter((entry) => entry.path === "/api/chat").at(-1);
      assert.deepEqual(
        [keywordRequest.body.options.temperature, keywordRequest.body.options.num_predict],
        [0.35, 1200],
      );
      assert.match(
        keywordRequest.body.messages[1].content,
        /\[KNOWLEDGE DOCUMENTS\]\n### Tide survey\.pdf\nSurvey of tide gauges and dredging depths/,
      );
      await waitUntil(async () => {
        const after = await sql(app, "SELECT metadata FROM projects WHERE id = 'p-harbour'", [], "workspace_db_select");
        const newsFeed = JSON.parse(after[0].metadata).newsFeed;
        return (
          JSON.stringify([newsFeed.savedKeywords, newsFeed.selectedKeywordFilters]) ===
          JSON.stringify([
            ["Port Authority", "tide gauges", "dredging"],
            ["dredging", "tide gauges", "Port Authority"],
          ])
        );
      }, 20000);
      await waitFor(driver, By.xpath("//button[@aria-pressed='true'][normalize-space()='tide gauges']"));
    } finally {
      await app.close();
    }
  });
});
