// The article reader's frame in the real window, against a publisher served on
// 127.0.0.1: a page with too little text for a copy is loaded by its address in
// the sandboxed frame and can be browsed there (screenshot), a page that cannot
// be fetched is loaded the same way under the fallback note, and the window
// itself cannot be navigated to a web page, neither by the automation, nor by a
// link clicked in the app, nor by the page's own script.
import assert from "node:assert/strict";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startFakeFeedServer } from "../testing/node/fake-feed-server.js";
import { launchIntoApp } from "./harness.js";
import {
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
const html = "text/html; charset=utf-8";

describe("the article reader's frame", () => {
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

  it("shows a publisher's page in the frame while the window stays on the app", { timeout: 180000 }, async () => {
    const notice = feeds.serve(
      "/notices/pier.html",
      `<!doctype html><html><head><title>Notices</title></head>
      <body style="background:#fff8e1"><h1>Pier closed</h1><p>The north pier is closed for repairs until Friday.</p>
      <p><a href="/notices/pier-reopening.html">Reopening plan</a></p></body></html>`,
      html,
    );
    feeds.serve(
      "/notices/pier-reopening.html",
      "<!doctype html><html><body><p>The pier reopens on Saturday at dawn.</p></body></html>",
      html,
    );
    const away = feeds.serve("/away.html", "<!doctype html><html><body><h1>Somewhere else</h1></body></html>", html);
    const app = await launchIntoApp({ extraEnv: { TAVORIN_FETCH_ADMITTED_PEERS: feeds.peer } });
    try {
      const { driver } = app;
      const window = await findWindow("^Tavorin$");
      spawnSync("xdotool", ["windowsize", window, "1600", "1000"]);
      const stamp = new Date().toISOString();
      const created = await app.invoke("workspace_db_execute", {
        query:
          "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p-frame', 'Harbour Notices', '', 'active', 'standard', $1, $1, '{}')",
        bindValues: [stamp],
      });
      assert.equal(created.ok, true, JSON.stringify(created));
      const reader = (url, title) =>
        `app://localhost/projects/p-frame/news/article/pier-closed-1?${new URLSearchParams({ url, title, feedTitle: "Harbour Notices" })}`;

      // Too little text for a copy: the frame loads the page itself, sandboxed as a copy would be.
      await driver.get(reader(notice, "Pier notice"));
      const frame = await waitFor(driver, By.css("iframe[title='Pier closed']"), 30000);
      assert.equal(await frame.getAttribute("src"), notice);
      assert.equal(await driver.executeScript("return arguments[0].hasAttribute('srcdoc')", frame), false);
      assert.equal(await frame.getAttribute("sandbox"), "allow-forms allow-popups allow-popups-to-escape-sandbox");
      await driver.switchTo().frame(frame);
      await waitFor(driver, byText("The north pier is closed for repairs until Friday."), 30000);
      await driver.switchTo().defaultContent();
      await pause(300);
      screenshotWindow(window, path.join(shots, "tavorin-article-frame.png"));
      // A link of the page moves the frame along, not the window.
      await driver.switchTo().frame(frame);
      await click(driver, By.xpath("//a[normalize-space()='Reopening plan']"));
      await waitFor(driver, byText("The pier reopens on Saturday at dawn."), 30000);
      await driver.switchTo().defaultContent();

      const stillOnTheApp = async (how) => {
        await waitUntil(
          async () => (await driver.getCurrentUrl()).startsWith("app://localhost/projects/p-frame/news/article/"),
          15000,
        );
        await waitFor(driver, byHeading("Pier closed"));
        // The bridge answers only a window on the app origin.
        const answer = await app.invoke("workspace_db_select", {
          query: "SELECT name FROM projects WHERE id = 'p-frame'",
          bindValues: [],
        });
        assert.deepEqual(answer, { ok: true, value: [{ name: "Harbour Notices" }] }, how);
        assert.equal(await driver.getTitle(), "Tavorin", how);
      };
      // The automation's own navigation is refused (and told so, or timed out)...
      await driver.manage().setTimeouts({ pageLoad: 15000 });
      await driver.get(away).catch(() => undefined);
      await stillOnTheApp("after the automation's navigation");
      // ... as are a link of the app clicked by the user and the page's own script.
      await driver.executeScript(
        `const link = document.createElement("a");
        link.href = arguments[0]; link.id = "away-link"; link.textContent = "Away"; link.style = "position:fixed;top:4px;left:50%;z-index:9999";
        document.body.append(link);`,
        away,
      );
      await click(driver, By.id("away-link"));
      await stillOnTheApp("after a link of the app");
      await driver.executeScript("window.location.assign(arguments[0])", away);
      await stillOnTheApp("after the page's script");
      assert.equal((await driver.findElements(byText("Somewhere else"))).length, 0);

      // A page that cannot be fetched is loaded directly, under the note.
      const missing = `${feeds.baseUrl}/notices/missing.html`;
      await driver.get(reader(missing, "Missing notice"));
      await waitFor(
        driver,
        byText(
          "The article could not be fetched for embedded rendering, so Tavorin is falling back to the publisher page directly.",
        ),
        30000,
      );
      const fallback = await waitFor(driver, By.css("iframe[title='Missing notice']"));
      assert.equal(await fallback.getAttribute("src"), missing);
      await waitUntil(() => feeds.requests.filter((request) => request === "/notices/missing.html").length >= 3, 15000);
    } finally {
      await app.close();
    }
  });
});
