// The web process of a window in use collects what earlier pages left behind
// while the pages keep changing, not only once the page idles. A window that
// has been used for a while gives its compiled code back once it grows past an
// idle window's memory: the optimised code of the front end's hot functions is
// most of what navigation adds, and a full collection alone keeps all of it.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launchIntoApp } from "./harness.js";
import { navigateInPage, pause } from "./window-tools.js";
import { appProcessOf, memoryOf, processTree } from "./bench/process-memory.js";

const pages = ["/home", "/history", "/search", "/settings", "/about"];

function webProcessOf(home) {
  const web = processTree(appProcessOf(home)).find((pid) => memoryOf(pid).name.startsWith("WebKitWebProc"));
  if (!web) throw new Error("the app's web process was not found");
  return web;
}

const jitKb = (pid) => memoryOf(pid).kinds.jit;

// The page change numbered `index` of a steady run; WebKit refuses more than
// 100 history changes in 10 s.
async function changePage(driver, index) {
  await navigateInPage(driver, pages[index % pages.length]);
  await pause(110);
}

describe("web process memory", () => {
  let app;
  before(async () => {
    app = await launchIntoApp();
    await app.driver.manage().setTimeouts({ script: 30000 });
  });
  after(async () => app?.close());

  it("collects what an earlier page left behind while the pages keep changing", async () => {
    const { driver } = app;
    // Held over some page changes, the rows outlive the engine's young
    // generation; a collector of the young generation alone kept them, once
    // dropped, for some 40 more changes here, and for hundreds in a window
    // that had been used for a while.
    await driver.executeScript(
      `const rows = Array.from({ length: 20000 }, (_, i) => ({ i, label: "row " + i }));
       window.__leftBehind = rows;
       window.__leftBehindRef = new WeakRef(rows);`,
    );
    for (let i = 0; i < 20; i += 1) await changePage(driver, i);
    await driver.executeScript("window.__leftBehind = null;");
    let changes = 0;
    let collected = false;
    while (!collected && changes < 20) {
      await changePage(driver, changes);
      changes += 1;
      collected = await driver.executeScript("return window.__leftBehindRef.deref() === undefined;");
    }
    assert.ok(collected, `the dropped rows were still held after ${changes} page changes`);
  });

  it("drops the compiled code of a grown web process, which a collection alone kept", async () => {
    const web = webProcessOf(app.home);
    // Enough page changes for the engine to optimise the hot functions.
    for (let i = 0; i < 60; i += 1) await changePage(app.driver, i);
    const compiled = jitKb(web);
    assert.ok(compiled > 2048, `the web process holds ${compiled} kB of compiled code after 60 page changes`);
    // A 64 MB buffer, held until the relief came, takes the process past the
    // page extension's threshold for its next check (every 10 s); dropped at
    // once, the engine could collect it before any check saw it.
    await app.driver.executeScript("window.__ballast = new Uint8Array(64 << 20).fill(1);");
    const deadline = Date.now() + 45000;
    while (jitKb(web) > compiled / 4 && Date.now() < deadline) await pause(500);
    await app.driver.executeScript("delete window.__ballast;");
    assert.ok(jitKb(web) <= compiled / 4, `the compiled code went from ${compiled} kB to ${jitKb(web)} kB`);
    // The pages still work with the code compiled anew.
    await navigateInPage(app.driver, "/history");
    await navigateInPage(app.driver, "/home");
  });
});
