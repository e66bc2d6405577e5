// @vitest-environment jsdom
// The outline that index.html draws before the front end's code has run: it is
// the starting frame's own markup, and its script gives it the theme and the
// navigation pane width the front end then draws with, and starts the front
// end only once the outline has been painted.
import { readFileSync } from "node:fs";
import path from "node:path";
import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resolveThemeMode } from "../../components/theme";
import { readDefaultTheme, readStoredWidth, uiPreferenceKeys } from "../../stores/ui-preferences";
import { initialFrameWidths } from "./frame-widths";
import { StartingFrame } from "./starting-frame";

const uiFolder = path.resolve(__dirname, "../..");
const page = readFileSync(path.join(uiFolder, "index.html"), "utf8");
const outlineScript = readFileSync(path.join(uiFolder, "public/starting-outline.js"), "utf8");

// Markup as a tree without the whitespace between tags, which draws nothing.
function canonical(html: string): string {
  const holder = document.createElement("div");
  holder.innerHTML = html;
  const walker = document.createTreeWalker(holder, NodeFilter.SHOW_TEXT);
  const blanks: Node[] = [];
  while (walker.nextNode()) if (!walker.currentNode.textContent?.trim()) blanks.push(walker.currentNode);
  for (const blank of blanks) blank.parentNode?.removeChild(blank);
  return holder.innerHTML;
}

function staticOutline(width: number): string {
  const parsed = new DOMParser().parseFromString(page, "text/html");
  const outline = parsed.getElementById("starting-outline");
  if (!outline) throw new Error("index.html draws no outline");
  // What only the static copy carries: its name, and that it takes no input
  // and is not read out, since nothing of it works before the front end runs.
  expect([outline.hasAttribute("inert"), outline.getAttribute("aria-hidden")]).toEqual([true, "true"]);
  for (const attribute of ["id", "inert", "aria-hidden"]) outline.removeAttribute(attribute);
  return canonical(outline.outerHTML.replace("var(--tv-starting-sidebar)", `${width}px`));
}

interface Launch {
  protocol?: string;
  platform?: string;
  width?: number;
  prefersDark?: boolean;
  stored?: Record<string, string>;
  visibility?: DocumentVisibilityState;
}

// Runs the outline script as the page's head does, against this test's window,
// with the page's address, platform, width and visibility given. Answers the
// entry scripts it adds and a way to report the first paint.
function runOutlineScript({
  protocol = "app:",
  platform = "Linux x86_64",
  width = 1440,
  prefersDark = false,
  visibility = "visible",
}: Launch) {
  Object.defineProperty(window, "innerWidth", { value: width, configurable: true });
  window.matchMedia = ((query: string) => ({
    matches: prefersDark && query === "(prefers-color-scheme: dark)",
  })) as typeof window.matchMedia;
  const observers: Array<(entries: { getEntriesByName(name: string): unknown[] }) => void> = [];
  class FakePaintObserver {
    constructor(private readonly callback: (entries: { getEntriesByName(name: string): unknown[] }) => void) {}
    observe() {
      observers.push(this.callback);
    }
    disconnect() {
      observers.splice(observers.indexOf(this.callback), 1);
    }
  }
  const document = new Proxy(window.document, {
    get: (target, key) => {
      if (key === "visibilityState") return visibility;
      const value: unknown = Reflect.get(target, key, target);
      return typeof value === "function" ? value.bind(target) : value;
    },
  });
  const timers: Array<() => void> = [];
  const setTimer = (run: () => void) => timers.push(run);
  new Function("window", "document", "location", "navigator", "PerformanceObserver", "setTimeout", outlineScript)(
    window,
    document,
    { protocol },
    { platform },
    FakePaintObserver,
    setTimer,
  );
  const entryScripts = () =>
    [...window.document.head.querySelectorAll("script[type=module]")].map(
      (s) => new URL(s.getAttribute("src") ?? "", "app://localhost/").pathname,
    );
  const paint = (name: string) =>
    [...observers].forEach((notify) => notify({ getEntriesByName: (wanted) => (wanted === name ? [{}] : []) }));
  return { entryScripts, paint, runTimers: () => timers.splice(0).forEach((run) => run()) };
}

beforeEach(() => {
  const entry = window.document.createElement("meta");
  entry.name = "front-end-entry";
  entry.content = "/assets/entry.js";
  window.document.head.append(entry);
});

afterEach(() => {
  window.document.head.innerHTML = "";
  window.localStorage.clear();
  const root = window.document.documentElement;
  delete root.dataset.theme;
  delete root.dataset.startingOutline;
  root.removeAttribute("style");
  delete window.__TAVORIN_IPC__;
});

describe("the outline drawn before the front end runs", () => {
  it("is the starting frame's markup", () => {
    window.__TAVORIN_IPC__ = { invoke: async () => null, listen: () => () => {}, channel: () => "__CHANNEL__:0" };
    Object.defineProperty(window, "innerWidth", { value: 1440, configurable: true });
    expect(staticOutline(280)).toBe(canonical(renderToStaticMarkup(<StartingFrame />)));
  });

  // Each case: the stored preferences, the system's preference and the window
  // width; expected is what the front end itself computes from the same.
  it.each([
    { name: "nothing stored, light system", stored: {}, prefersDark: false, width: 1440 },
    { name: "nothing stored, dark system", stored: {}, prefersDark: true, width: 1440 },
    {
      name: "dark chosen on a light system",
      stored: { "tavorin-default-theme": "dark" },
      prefersDark: false,
      width: 1440,
    },
    {
      name: "light chosen on a dark system",
      stored: { "tavorin-default-theme": "light" },
      prefersDark: true,
      width: 1440,
    },
    { name: "system chosen", stored: { "tavorin-default-theme": "system" }, prefersDark: true, width: 1440 },
    { name: "an unknown theme", stored: { "tavorin-default-theme": "midnight" }, prefersDark: true, width: 1440 },
    { name: "a stored width", stored: { "tavorin-expanded-sidebar-width": "333" }, prefersDark: false, width: 1440 },
    {
      name: "a width past the maximum",
      stored: { "tavorin-expanded-sidebar-width": "900" },
      prefersDark: false,
      width: 1440,
    },
    {
      name: "a width below the minimum",
      stored: { "tavorin-expanded-sidebar-width": "40" },
      prefersDark: false,
      width: 1440,
    },
    {
      name: "a width that is no number",
      stored: { "tavorin-expanded-sidebar-width": "wide" },
      prefersDark: false,
      width: 1440,
    },
    {
      name: "a width the content column needs",
      stored: { "tavorin-expanded-sidebar-width": "500" },
      prefersDark: false,
      width: 1100,
    },
  ])("takes the front end's theme and navigation pane width: $name", ({ stored, prefersDark, width }) => {
    for (const [key, value] of Object.entries(stored)) window.localStorage.setItem(key, value);
    runOutlineScript({ prefersDark, width });
    const theme = resolveThemeMode(readDefaultTheme() ?? "system", prefersDark);
    const { sidebar } = initialFrameWidths({
      storedSidebar: readStoredWidth(uiPreferenceKeys.expandedSidebarWidth),
      storedPanel: readStoredWidth(uiPreferenceKeys.rightPanelWidth),
      windowWidth: width,
      panelDocked: false,
      fixedSidebarWidth: null,
    });
    const root = window.document.documentElement;
    expect([root.dataset.theme, root.style.colorScheme, root.dataset.startingOutline]).toEqual([theme, theme, "shown"]);
    expect(root.style.getPropertyValue("--tv-starting-sidebar")).toBe(`${sidebar}px`);
  });

  it.each([
    { name: "outside the desktop shell", launch: { protocol: "http:" } },
    { name: "on macOS, whose window has its own buttons", launch: { platform: "MacIntel" } },
    { name: "in a window too narrow for the side-by-side frame", launch: { width: 1000 } },
  ])("is not shown, but the theme is applied, $name", ({ launch }) => {
    window.localStorage.setItem("tavorin-default-theme", "dark");
    const { entryScripts } = runOutlineScript(launch);
    const root = window.document.documentElement;
    expect([root.dataset.theme, root.dataset.startingOutline]).toEqual(["dark", undefined]);
    // Nothing to wait for: the front end starts as soon as the page is parsed.
    expect(entryScripts()).toEqual(["/assets/entry.js"]);
  });

  it("starts the front end once the outline is painted, and only once", () => {
    const { entryScripts, paint, runTimers } = runOutlineScript({});
    expect(entryScripts()).toEqual([]);
    paint("first-paint");
    expect(entryScripts()).toEqual([]);
    paint("first-contentful-paint");
    expect(entryScripts()).toEqual(["/assets/entry.js"]);
    runTimers();
    expect(entryScripts()).toEqual(["/assets/entry.js"]);
  });

  it.each([
    { name: "when the paint does not come in time", visibility: "visible" as const, waitsForTimer: true },
    { name: "at once in a window that is not visible", visibility: "hidden" as const, waitsForTimer: false },
  ])("starts the front end without the paint $name", ({ visibility, waitsForTimer }) => {
    const { entryScripts, runTimers } = runOutlineScript({ visibility });
    expect(entryScripts()).toEqual(waitsForTimer ? [] : ["/assets/entry.js"]);
    runTimers();
    expect(entryScripts()).toEqual(["/assets/entry.js"]);
  });
});
