// Helpers for journeys in the real window: a window manager (maximise, minimise
// and dialog focus need one), the X window of the app and of its dialogs,
// screenshots of what is on screen, and waits on the page by role and text.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { By, until } from "selenium-webdriver";

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const xdotool = (...args) => spawnSync("xdotool", args, { encoding: "utf8" }).stdout.trim();

// Starts openbox on the test's display; resolves with a function that stops it.
export async function startWindowManager() {
  const wm = spawn("openbox", ["--sm-disable"], { stdio: "ignore" });
  await pause(700);
  return async () => {
    wm.kill("SIGTERM");
    await new Promise((resolve) => (wm.exitCode !== null ? resolve() : wm.once("exit", resolve)));
  };
}

export async function findWindow(namePattern, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const id = xdotool("search", "--onlyvisible", "--name", namePattern).split("\n").filter(Boolean).pop();
    if (id) return id;
    if (Date.now() > deadline) throw new Error(`No window named ${namePattern}`);
    await pause(200);
  }
}

export function windowGeometry(id) {
  const info = spawnSync("xwininfo", ["-id", id], { encoding: "utf8" }).stdout;
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return {
    x: num("Absolute upper-left X"),
    y: num("Absolute upper-left Y"),
    width: num("Width"),
    height: num("Height"),
    mapState: /Map State:\s+(\w+)/.exec(info)?.[1],
  };
}

// Presses the primary button at a point of the screen, moves by (dx, dy) and releases.
export async function dragOnScreen(x, y, dx, dy) {
  spawnSync("xdotool", ["mousemove", String(x), String(y)]);
  await pause(150);
  spawnSync("xdotool", ["mousedown", "1"]);
  await pause(250);
  for (let step = 1; step <= 5; step += 1) {
    spawnSync("xdotool", ["mousemove", String(x + (dx * step) / 5), String(y + (dy * step) / 5)]);
    await pause(60);
  }
  spawnSync("xdotool", ["mouseup", "1"]);
  await pause(400);
}

// A double click of the primary button at a point of the screen, its two
// clicks 60 ms apart as a quick hand makes them.
export async function doubleClickOnScreen(x, y) {
  spawnSync("xdotool", ["mousemove", String(x), String(y)]);
  await pause(150);
  spawnSync("xdotool", ["click", "--repeat", "2", "--delay", "60", "1"]);
  await pause(300);
}

export const windowPid = (id) => Number(xdotool("getwindowpid", id));

// A PNG of one X window as the user sees it.
export function screenshotWindow(id, file) {
  spawnSync("import", ["-window", id, file]);
  if (!existsSync(file)) throw new Error(`No screenshot written to ${file}`);
  return file;
}

// Answers a native folder dialog by typing the folder's path into its location field.
// The keys go in as real input to the focused dialog: GTK drops keys sent to a
// window as X events of their own (Ctrl+L that way never opened the field, and
// the path's leading "/" opened it instead, losing the next key whenever the
// dialog was slow to leave "Recent"). From a real folder, Ctrl+L opens an
// empty field that takes the whole path.
export async function chooseFolderInDialog(title, folder) {
  const id = await findWindow(title);
  spawnSync("xdotool", ["windowactivate", "--sync", id]);
  spawnSync("xdotool", ["windowfocus", "--sync", id]);
  await pause(300);
  spawnSync("xdotool", ["key", "--clearmodifiers", "alt+Home"]);
  await pause(600);
  spawnSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
  await pause(300);
  spawnSync("xdotool", ["type", "--delay", "60", folder]);
  await pause(500);
  spawnSync("xdotool", ["key", "Return"]);
}

const literal = (text) => (text.includes("'") ? `"${text}"` : `'${text}'`);

export const byHeading = (text) => By.xpath(`//h1[normalize-space()=${literal(text)}]`);
export const byButton = (label) =>
  By.xpath(`//button[normalize-space()=${literal(label)} or @aria-label=${literal(label)}]`);
export const byLink = (label) => By.xpath(`//a[normalize-space()=${literal(label)} or @aria-label=${literal(label)}]`);
export const byLabel = (text) => By.xpath(`//label[contains(normalize-space(), ${literal(text)})]`);
export const byText = (text) => By.xpath(`//*[normalize-space(text())=${literal(text)}]`);
export const byTab = (title) => By.xpath(`//*[@role='tab'][normalize-space()=${literal(title)}]`);

// The first page can still replace itself while a journey starts looking; a
// lookup lost with the old page counts as "not there yet".
const pageReplaced = (error) => error?.name === "NoSuchFrameError" || /unload event/.test(String(error?.message));

export async function waitFor(driver, locator, timeoutMs = 10000) {
  return driver.wait(
    async () => {
      try {
        return (await driver.findElements(locator))[0] ?? null;
      } catch (error) {
        if (pageReplaced(error)) return null;
        throw error;
      }
    },
    timeoutMs,
    `Waiting for ${locator}`,
  );
}

// React may draw the element again between finding and clicking it; a click on
// the detached copy never happened, so the lookup starts over.
export async function click(driver, locator, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const element = await waitFor(driver, locator, timeoutMs);
      await driver.wait(until.elementIsEnabled(element), timeoutMs);
      await element.click();
      return;
    } catch (error) {
      if (error?.name !== "StaleElementReferenceError" || Date.now() > deadline) throw error;
    }
  }
}

// Closes the window as the user does, by its own close button, so the web view
// writes its local storage out first, and waits for the process to end. The
// window may go before the driver has answered the click; a window that stays
// fails with what the click answered and what the app last printed.
export async function closeByButton(app, pid) {
  const clicked = await click(app.driver, byButton("Close window")).then(
    () => null,
    (error) => error,
  );
  try {
    await waitUntil(() => !processAlive(pid), 10000);
  } catch {
    const answer = clicked ? `${clicked.name}: ${clicked.message}` : "the click was answered";
    throw new Error(
      `The window stayed open after its close button (${answer}). App log:\n${app.driverLog().slice(-3000)}`,
    );
  }
}

export async function waitUntil(check, timeoutMs = 10000, stepMs = 150) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error("Condition not met in time");
    await pause(stepMs);
  }
}

// A process that has ended but is not yet reaped by whoever inherited it is
// not alive, though /proc still lists it.
export function processAlive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return !/^[ZX]/.test(stat.slice(stat.lastIndexOf(")") + 2));
  } catch {
    return false;
  }
}

// Every process below pid that is running now: the web view's own processes
// under the app's.
export function descendantPids(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {}
  }
  const found = [];
  const visit = (id) => {
    for (const child of children.get(id) ?? []) {
      found.push(child);
      visit(child);
    }
  };
  visit(pid);
  return found;
}

// Navigates in the page as the router's own links do (the history's pushState),
// then waits until the page's content has changed and is no longer a loading
// placeholder, and two frames more (5 s at most); answers the time it took in ms.
export const navigateInPage = (driver, pathname) =>
  driver.executeAsyncScript(
    `const [pathname, done] = arguments;
     const shown = () => document.querySelector("main")?.innerText ?? "";
     const before = shown();
     window.history.pushState({ __TSR_index: (window.history.state?.__TSR_index ?? 0) + 1 }, "", pathname);
     const started = performance.now();
     const check = () => {
       const now = shown();
       if ((now !== before && now.trim() !== "" && !/Loading [^\\n]*\\.\\.\\./.test(now)) || performance.now() - started > 5000)
         requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - started)));
       else setTimeout(check, 10);
     };
     check();`,
    pathname,
  );
