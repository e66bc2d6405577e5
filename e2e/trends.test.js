// A project's Trends & Analysis panel in the real window, with the app's own
// Python environment holding a fake Google Trends package: the missing package
// is installed through the panel (the fake answers pip), a keyword typed with
// stray spaces is fetched collapsed and drawn as a chart (screenshot) under the
// hourly limit's banner, it joins the keyword bank and the news feed's saved
// keywords, the section's overview shows the graph (screenshot), and with no
// request left the fetch button is disabled.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { installFakeTrendsPython } from "../testing/node/fake-trends-python.js";
import { launchIntoApp, privateHome } from "./harness.js";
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

describe("the trends panel", () => {
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
  });
  after(async () => {
    await stopWindowManager?.();
  });

  it(
    "installs the helper's package, fetches a keyword into a chart and rations requests",
    { timeout: 240000 },
    async () => {
      const home = privateHome();
      const python = installFakeTrendsPython(home.env.XDG_DATA_HOME);
      const trendsLog = path.join(home.root, "trends-calls.log");
      const app = await launchIntoApp({ home, extraEnv: { TAVORIN_FAKE_TRENDS_LOG: trendsLog } });
      try {
        const { driver } = app;
        const window = await findWindow("^Tavorin$");
        spawnSync("xdotool", ["windowsize", window, "1600", "1000"]);
        const stamp = new Date().toISOString();
        const created = await app.invoke("workspace_db_execute", {
          query:
            "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p-sun', 'Rooftop Solar', '', 'active', 'standard', $1, $1, '{}')",
          bindValues: [stamp],
        });
        assert.equal(created.ok, true, JSON.stringify(created));
        await driver.navigate().refresh();
        await waitFor(driver, byHeading("Workspace overview"), 20000);

        await click(driver, byButton("Expand Rooftop Solar"));
        await click(driver, byButton("Expand Insights"));
        await click(driver, By.css("a[href='/projects/p-sun/insights/trends']"));
        await waitFor(driver, byHeading("Trends & Analysis"), 20000);
        // The switch holds Trends, marked "(1)" while the view is due, and Analysis.
        const modes = await driver.executeScript(
          "return [...document.querySelectorAll('[aria-label=\"Trends and analysis view\"] button')].map((b) => b.textContent)",
        );
        assert.equal(modes.length, 2);
        assert.match(modes[0], /^Trends( \(1\))?$/);
        assert.equal(modes[1], "Analysis");
        await waitFor(driver, byText("5 of 5 trend requests remaining this hour."), 20000);

        // The package is missing: fetching waits for the install, which the panel runs.
        await waitFor(driver, byText("Google Trends needs the Python package pytrends-modern."), 30000);
        const fetchButton = await waitFor(driver, byButton("Fetch trends"));
        assert.equal(await fetchButton.isEnabled(), false);
        await click(driver, byButton("Download dependency"));
        // The button reads "Installing..." while the install runs, then goes.
        const dependencyButtons = async () =>
          (await driver.findElements(byButton("Download dependency"))).length +
          (await driver.findElements(byButton("Installing..."))).length;
        await waitUntil(async () => (await dependencyButtons()) === 0, 60000);
        assert.equal(python.installed(), true);
        assert.match(python.log(), /argv: -m pip install/);

        const field = await waitFor(driver, By.xpath("//label[starts-with(normalize-space(), 'Keyword')]//input"));
        await field.sendKeys("  Solar   Power ");
        await click(driver, byButton("Fetch trends"));
        await waitFor(driver, By.css("svg[aria-label='Search trends line chart']"), 60000);
        await waitFor(driver, byText("Solar Power interest"));
        const banner = await waitFor(driver, By.css("[aria-label='Trend request limit'] span"));
        await waitUntil(
          async () =>
            /^4 of 5 trend requests remaining this hour\. Resets at \d{1,2}:\d{2}( [AP]M)?\.$/.test(
              await banner.getText(),
            ),
          20000,
        );
        assert.match(readFileSync(trendsLog, "utf8"), /"kw_list": \["Solar Power"\]/);
        await waitFor(driver, byText("Related queries"));
        await waitFor(driver, byText("Solar Power query 0"));
        screenshotWindow(window, path.join(shots, "trends-chart.png"));

        // The keyword is banked once, and saved as a news feed keyword and filter.
        const bank = await driver.executeScript(
          "return JSON.parse(localStorage.getItem('tavorin-trends-keyword-bank'))['p-sun'].map((e) => e.keyword)",
        );
        assert.deepEqual(bank, ["Solar Power"]);
        await waitUntil(async () => {
          const rows = await app.invoke("workspace_db_select", {
            query: "SELECT metadata FROM projects WHERE id = 'p-sun'",
            bindValues: [],
          });
          const newsFeed = JSON.parse(rows.value[0].metadata).newsFeed ?? {};
          return (
            JSON.stringify([newsFeed.savedKeywords, newsFeed.selectedKeywordFilters]) ===
            JSON.stringify([["Solar Power"], ["Solar Power"]])
          );
        }, 10000);

        // The section's overview rotates through both panels; choosing one stops it on the trend graph.
        await driver.get("app://localhost/projects/p-sun/insights");
        await waitFor(driver, byHeading("Overview"), 20000);
        await click(driver, byButton("Show Trends & Analysis"));
        await waitFor(
          driver,
          By.css("[aria-label='Trends & Analysis highlight'] svg[aria-label='Search trends line chart']"),
          20000,
        );
        await waitFor(driver, byButton("Resume carousel"));
        screenshotWindow(window, path.join(shots, "insights-overview.png"));
        await click(driver, byButton("Show News Feed"));
        await waitFor(
          driver,
          byText("Add RSS or Atom feeds in the full news feed panel to surface a project article here."),
        );
        await driver.get("app://localhost/projects/p-sun/insights/trends");
        await waitFor(driver, byText("Solar Power interest"), 20000);

        // Four more requests use up the hour; the panel then refuses to fetch.
        for (const keyword of ["wind", "tide", "wave", "geothermal"]) {
          const reply = await app.invoke("get_google_search_trends", {
            keywords: [keyword],
            timeframe: "2026-01-01 2026-04-01",
            geo: "US",
          });
          assert.equal(reply.ok, true, JSON.stringify(reply));
        }
        await driver.navigate().refresh();
        await waitFor(driver, byHeading("Trends & Analysis"), 20000);
        await waitFor(driver, byText("Solar Power interest"), 20000);
        const spent = await waitFor(driver, By.css("[aria-label='Trend request limit'] span"));
        await waitUntil(
          async () => (await spent.getText()).startsWith("0 of 5 trend requests remaining this hour."),
          20000,
        );
        assert.equal(await (await waitFor(driver, byButton("Fetch trends"))).isEnabled(), false);
      } finally {
        await app.close();
      }
    },
  );
});
