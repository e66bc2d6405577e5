// Runs in the page's head, before the body is parsed, and so before the window
// can paint anything: it gives the document the theme the front end will apply
// (the theme chosen in the settings, else the system's), and sizes the main
// frame's outline that index.html draws while the front end's code is still
// loading. The outline is the frame the starting frame draws (navigation pane
// column at its stored width, the window's own title bar, no page); it is shown
// only where that frame is what the front end draws first: in the desktop
// shell's window with its own window controls (not on macOS), wide enough for
// the side-by-side frame. Anything that fails leaves the outline hidden, so
// the window shows nothing rather than a frame the front end would not draw.
//
// The built page only names the front end's entry module (the meta element
// "front-end-entry"); this script fetches and runs it once the outline has
// been painted, since the window paints nothing while that large file is
// arriving and being compiled. Where no outline is shown, or the window is not
// visible and so never paints, it runs the module as soon as the page is
// parsed; should the paint not come within a second, it runs it anyway.
(() => {
  const root = document.documentElement;
  const read = (key) => {
    try {
      return window.localStorage.getItem(key);
    } catch {
      return null;
    }
  };
  const stored = read("tavorin-default-theme");
  const mode = stored === "light" || stored === "dark" || stored === "system" ? stored : "system";
  const prefersDark =
    typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches;
  const theme = mode === "system" ? (prefersDark ? "dark" : "light") : mode;
  root.dataset.theme = theme;
  root.style.colorScheme = theme;

  // The frame's sizes (ui/shell/layout/frame-widths.ts): the expanded sidebar
  // keeps 220 to 520 pixels and leaves the content column at least 420.
  const width = window.innerWidth;
  const inShell = location.protocol === "app:" && !/Mac|iPhone|iPad|iPod/.test(navigator.platform || "");
  const shown = inShell && width >= 1024;
  if (shown) {
    const parsed = Number.parseInt(read("tavorin-expanded-sidebar-width") ?? "", 10);
    const wanted = Number.isFinite(parsed) ? parsed : 280;
    const sidebar = Math.min(Math.max(wanted, 220), Math.max(220, Math.min(520, width - 420)));
    root.style.setProperty("--tv-starting-sidebar", `${sidebar}px`);
    root.dataset.startingOutline = "shown";
  }

  let started = false;
  const startFrontEnd = () => {
    if (started) return;
    const entry = document.querySelector('meta[name="front-end-entry"]');
    if (!entry) return;
    started = true;
    const script = document.createElement("script");
    script.type = "module";
    script.crossOrigin = "";
    script.src = entry.content;
    document.head.append(script);
  };
  const startWhenParsed = () => {
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", startFrontEnd, { once: true });
    else startFrontEnd();
  };
  if (!shown || document.visibilityState !== "visible" || typeof PerformanceObserver !== "function") {
    startWhenParsed();
    return;
  }
  const painted = new PerformanceObserver((entries) => {
    if (!entries.getEntriesByName("first-contentful-paint").length) return;
    painted.disconnect();
    startWhenParsed();
  });
  painted.observe({ type: "paint", buffered: true });
  setTimeout(startWhenParsed, 1000);
})();
