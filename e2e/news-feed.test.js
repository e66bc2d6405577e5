// A project's News Feed in the real window, against publishers served on
// 127.0.0.1: the project tree lists only the built insights panel, a feed is
// added (a duplicate written differently is refused), Refresh paints its cards
// (screenshot) while a missing feed keeps its error, a keyword filters the
// cards, a pin and a bookmark show in the sidebar, the review reminder shows
// on a first visit only, and an article opens in the reader as a cleaned copy
// (screenshot) whose links reach a recording browser, not a window of the app.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { atomDocument, rssDocument, startFakeFeedServer } from "../testing/node/fake-feed-server.js";
import { launchIntoApp, privateHome } from "./harness.js";
import {
  byButton,
  byHeading,
  byText,
  click,
  findWindow,
  pause,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const now = Date.now();
const story = (prefix, i, title, summary) => ({
  title,
  link: `https://${prefix}.example/story-${i}`,
  date: new Date(now - i * 3_600_000).toISOString(),
  summary,
});

describe("the news feed panel", () => {
  let stopWindowManager;
  let feeds;
  before(async () => {
    stopWindowManager = await startWindowManager();
    feeds = await startFakeFeedServer();
  });
  after(async () => {
    await feeds?.close();
    await stopWindowManager?.();
  });

  it(
    "adds a feed, refreshes it into cards, filters and keeps them, and opens one in the reader",
    { timeout: 240000 },
    async () => {
      const rssUrl = feeds.serve(
        "/harbour/rss.xml",
        rssDocument("Harbour Gazette", [
          story(
            "gazette",
            0,
            "Tide gauge upgrade approved",
            "The council approved new <b>tide gauges</b> for the outer harbour.",
          ),
          {
            ...story("gazette", 1, "Ferry timetable changes", "Winter ferry times start next week."),
            link: `${feeds.baseUrl}/news/2026/ferry.html`,
          },
          story("gazette", 2, "Lighthouse restoration begins", "Scaffolding goes up around the old light."),
        ]),
      );
      const atomUrl = feeds.serve(
        "/pilots/atom.xml",
        atomDocument("Pilots Weekly", [
          story(
            "pilots",
            3,
            "Pilot boarding moves to the outer mark",
            "Boarding for deep-draught ships moves seaward.",
          ),
        ]),
      );
      feeds.serve(
        "/news/2026/ferry.html",
        `<!doctype html><html><head><title>Gazette</title>
      <meta property="og:title" content="Winter ferry timetable">
      <meta http-equiv="refresh" content="0;url=javascript:parent.document.title='owned'">
      <script>parent.document.title = "owned"; window.webkit?.messageHandlers?.ipc?.postMessage("x");</script></head>
      <body><h1>Winter ferry timetable</h1>
      <p onclick="parent.document.title='owned'">${"The winter timetable for the harbour ferries starts on Monday, with fewer crossings at night. ".repeat(4)}</p>
      <p><a id="rel" href="../timetables/winter.pdf">Full timetable</a> · <a id="js" href="JAVASCRIPT:parent.document.title='owned'">Subscribe</a>
      · <a id="tab" href="java	script:alert(1)">More</a></p>
      <img src="/images/ferry.png" alt="Ferry"><form action="javascript:alert(1)"><input name="q"></form>
      <svg><use href="data:image/svg+xml,<svg id='x'/>#x"></use></svg></body></html>`,
        "text/html; charset=utf-8",
      );
      // A recording browser stands in for the user's one.
      const home = privateHome();
      const opened = path.join(home.root, "opened.txt");
      const browser = path.join(home.root, "fake-browser");
      writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
      chmodSync(browser, 0o755);
      mkdirSync(path.join(home.env.XDG_DATA_HOME, "applications"), { recursive: true });
      writeFileSync(
        path.join(home.env.XDG_DATA_HOME, "applications", "fake-browser.desktop"),
        `[Desktop Entry]\nType=Application\nName=Fake\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
      );
      writeFileSync(
        path.join(home.env.XDG_CONFIG_HOME, "mimeapps.list"),
        "[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\nx-scheme-handler/http=fake-browser.desktop\n",
      );
      const app = await launchIntoApp({ home, extraEnv: { TAVORIN_FETCH_ADMITTED_PEERS: feeds.peer } });
      try {
        const { driver } = app;
        const window = await findWindow("^Tavorin$");
        spawnSync("xdotool", ["windowsize", window, "1600", "1000"]);
        const stamp = new Date().toISOString();
        const created = await app.invoke("workspace_db_execute", {
          query:
            "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p-news', 'Harbour Watch', '', 'active', 'standard', $1, $1, '{}')",
          bindValues: [stamp],
        });
        assert.equal(created.ok, true, JSON.stringify(created));
        await driver.navigate().refresh();
        await waitFor(driver, byHeading("Workspace overview"), 20000);

        // The project tree lists the insight panels in the default order.
        await click(driver, byButton("Expand Harbour Watch"));
        await click(driver, byButton("Expand Insights"));
        const insightLinks = await driver.executeScript(
          "return [...document.querySelectorAll('a[href^=\"/projects/p-news/insights/\"]')].map((link) => link.getAttribute('href'))",
        );
        assert.deepEqual(
          insightLinks,
          ["progress", "news-feed", "trends", "recommendations"].map((panel) => `/projects/p-news/insights/${panel}`),
        );
        await click(driver, By.css("a[href='/projects/p-news/insights/news-feed']"));
        await waitFor(driver, byHeading("News Feed"), 20000);
        await waitFor(driver, byText("No feeds saved yet"));
        // A first visit is a due one.
        await waitFor(
          driver,
          byText(
            "You haven't checked News Feed in more than 2 days. Review recent sources and refresh if you want the latest external signal for this project.",
          ),
        );

        // Links: the form refuses what is no address and the same feed written differently.
        await click(driver, byButton("Links"));
        const addFeed = async (text, outcome) => {
          const field = await waitFor(driver, By.css("input[aria-label='Feed URL']"));
          await field.sendKeys(text, Key.ENTER);
          if (outcome) await waitFor(driver, byText(outcome));
          else await waitUntil(async () => (await field.getAttribute("value")) === "");
          await field.clear();
        };
        await addFeed("harbour news", "Enter a valid URL, including http:// or https://.");
        await addFeed(rssUrl);
        await addFeed(`${rssUrl.replace("http://", "HTTP://")}/`, "That feed has already been added to this project.");
        await addFeed(`${feeds.baseUrl}/gone.xml`);

        // Clearing the sources hides every card; choosing all again stores an explicit selection,
        // which a feed added afterwards joins.
        await click(driver, byButton("Feed"));
        await waitFor(driver, By.xpath("//article[@aria-label='Tide gauge upgrade approved']"), 30000);
        await click(driver, byButton("Clear"));
        await waitFor(driver, byText("No sources selected"));
        await click(driver, byButton("All"));
        await waitFor(driver, By.xpath("//article[@aria-label='Tide gauge upgrade approved']"));
        await waitUntil(async () => {
          const answer = await app.invoke("workspace_db_select", {
            query: "SELECT metadata FROM projects WHERE id = 'p-news'",
            bindValues: [],
          });
          return JSON.parse(answer.value[0].metadata).newsFeed.selectedSourceIds?.length === 2;
        });
        await click(driver, byButton("Links"));
        await addFeed(atomUrl);
        await waitUntil(async () => (await driver.findElements(byButton("Remove"))).length === 3);
        const stored = await app.invoke("workspace_db_select", {
          query: "SELECT metadata FROM projects WHERE id = 'p-news'",
          bindValues: [],
        });
        const storedFeeds = JSON.parse(stored.value[0].metadata).newsFeed.feeds.map((feed) => feed.url);
        assert.deepEqual(storedFeeds, [atomUrl, `${feeds.baseUrl}/gone.xml`, rssUrl]);

        // Feed: Refresh paints the cards of both publishers; the missing feed needs attention.
        await click(driver, byButton("Feed"));
        await waitFor(driver, By.xpath("//article[@aria-label='Tide gauge upgrade approved']"), 30000);
        await waitFor(driver, By.xpath("//article[@aria-label='Pilot boarding moves to the outer mark']"));
        await waitFor(driver, byText("Showing 4 of 4 saved articles across your selected sources."));
        await waitFor(driver, byText("Needs attention"));
        assert.equal(
          await driver.executeScript(
            "return [...document.querySelectorAll('input[type=checkbox]:not([role=switch])')].filter((box) => box.checked).length",
          ),
          3,
        );
        await waitFor(driver, byText("The council approved new tide gauges for the outer harbour."));
        assert.equal(await driver.executeScript("return document.querySelector('article b') === null"), true);
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-news-feed.png"));

        // A saved keyword filters the cards.
        await click(driver, byButton("Show keyword actions"));
        await click(driver, byButton("Add Keyword"));
        await (
          await waitFor(driver, By.css("input[placeholder='Example: procurement']"))
        ).sendKeys("  dredging   works ", Key.ENTER);
        await waitFor(driver, byText("Showing 0 of 4 saved articles across your selected sources."));
        await click(driver, byButton("Remove keyword dredging works"));
        await click(driver, byButton("Show keyword actions"));
        await click(driver, byButton("Add Keyword"));
        await (await waitFor(driver, By.css("input[placeholder='Example: procurement']"))).sendKeys("ferry", Key.ENTER);
        await waitFor(driver, byText("Showing 1 of 4 saved articles across your selected sources."));

        // A pin shows under Waypoints; a bookmark under Bookmarks and in the project tree.
        await click(
          driver,
          By.xpath("//article[@aria-label='Ferry timetable changes']//button[@aria-label='Add article to Waypoints']"),
        );
        await waitFor(
          driver,
          By.xpath("//section[@aria-label='Waypoints']//*[normalize-space()='Ferry timetable changes']"),
        );
        await click(
          driver,
          By.xpath("//article[@aria-label='Ferry timetable changes']//button[@aria-label='Save bookmark']"),
        );
        await waitFor(
          driver,
          By.xpath("//article[@aria-label='Ferry timetable changes']//button[@aria-label='Remove bookmark']"),
        );
        await click(driver, byButton("Bookmarks"));
        await waitFor(driver, By.xpath("//article[@aria-label='Ferry timetable changes']"));
        await waitFor(driver, byText("1 saved"));
        // On the panel's own address its bookmarks are open in the tree.
        await waitFor(driver, byButton("Collapse News Feed"));
        await waitFor(driver, By.xpath("//a[normalize-space()='Ferry timetable changes']"));

        // The article opens in the reader as a cleaned copy in a frame that may run no script.
        await click(driver, byButton("Feed"));
        await click(
          driver,
          By.xpath("//article[@aria-label='Ferry timetable changes']//button[normalize-space()='Open article']"),
        );
        await waitFor(driver, byHeading("Winter ferry timetable"), 30000);
        const frame = await waitFor(driver, By.css("iframe[title='Winter ferry timetable']"), 30000);
        assert.equal(await frame.getAttribute("sandbox"), "allow-forms allow-popups allow-popups-to-escape-sandbox");
        const copy = await frame.getAttribute("srcdoc");
        assert.doesNotMatch(copy, /<script|onclick|javascript:|java\s*script|<form|<meta|http-equiv|data:image\/svg/i);
        assert.match(copy, new RegExp(`href="${feeds.baseUrl}/news/timetables/winter.pdf" target="_blank"`));
        assert.match(copy, new RegExp(`src="${feeds.baseUrl}/images/ferry.png"`));
        assert.equal(await driver.getTitle(), "Tavorin");
        await driver.switchTo().frame(frame);
        await waitFor(
          driver,
          By.xpath("//p[starts-with(normalize-space(), 'The winter timetable for the harbour ferries')]"),
        );
        // A link of the copy opens in the system browser, never in a window of the app.
        const handles = await driver.getAllWindowHandles();
        await click(driver, By.xpath("//a[normalize-space()='Full timetable']"));
        await waitUntil(() => existsSync(opened), 15000);
        assert.equal(readFileSync(opened, "utf8"), `${feeds.baseUrl}/news/timetables/winter.pdf\n`);
        assert.deepEqual(await driver.getAllWindowHandles(), handles);
        await driver.switchTo().defaultContent();
        await waitFor(driver, By.css(`input[aria-label='Article URL'][value='${feeds.baseUrl}/news/2026/ferry.html']`));
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-article-reader.png"));
        await click(
          driver,
          By.xpath("//a[contains(@href, '/insights/news-feed')] | //a[normalize-space()='News Feed']"),
        );

        // The preferences live in the project: a reload keeps the keyword filter.
        await driver.navigate().refresh();
        await waitFor(driver, byHeading("News Feed"), 20000);
        await waitFor(driver, byText("Showing 1 of 4 saved articles across your selected sources."), 30000);
        assert.equal(
          (await driver.findElements(By.xpath('//p[starts-with(normalize-space(), "You haven\'t checked News Feed")]')))
            .length,
          0,
          "a visit just made is not due again",
        );
        const rows = await app.invoke("workspace_db_select", {
          query: "SELECT count(*) AS n FROM news_articles WHERE project_id = 'p-news'",
          bindValues: [],
        });
        assert.equal(rows.value[0].n, 4);

        await driver.get("app://localhost/projects/p-news/insights/weather");
        await waitFor(driver, byText("Page not found"));
      } finally {
        await app.close();
      }
    },
  );
});
