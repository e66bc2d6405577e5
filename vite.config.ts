import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import type { Plugin } from "vite";
import { readFileSync } from "node:fs";

// The version is written once, in package.json; the native build reads it there too.
const { version } = JSON.parse(readFileSync(new URL("./package.json", import.meta.url), "utf8")) as { version: string };

// The built page draws the main frame's outline before any of the front end's
// code runs (ui/public/starting-outline.js). The window paints it as soon as
// the page and its stylesheet are in, so the stylesheet is named before the
// module scripts, whose far larger files would otherwise be served first. The
// entry module is only named here, in a meta element: the outline script
// fetches and runs it once the outline is painted, because the window paints
// nothing while that file is still arriving and being compiled, which takes
// far longer than the paint.
function outlineFirst(): Plugin {
  return {
    name: "outline-first",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html) {
        const moduleTag = /[ \t]*<script type="module"/;
        const sheets = html.match(/[ \t]*<link rel="stylesheet"[^>]*>\n?/g) ?? [];
        let page = sheets.reduce((rest, sheet) => rest.replace(sheet, ""), html);
        const at = page.search(moduleTag);
        if (at < 0) throw new Error("index.html has no module script to start the front end");
        page =
          page.slice(0, at) +
          sheets.map((sheet) => (sheet.endsWith("\n") ? sheet : `${sheet}\n`)).join("") +
          page.slice(at);
        return page.replace(
          /<script type="module" crossorigin src="([^"]+)"><\/script>/,
          '<meta name="front-end-entry" content="$1">',
        );
      },
    },
  };
}

// The front end is served from the app scheme of the native shell, so every asset
// is addressed by absolute path and the output is embedded into the executable.
export default defineConfig({
  root: "ui",
  define: {
    __TAVORIN_VERSION__: JSON.stringify(version),
  },
  base: "/",
  plugins: [react(), tailwindcss(), outlineFirst()],
  publicDir: "public",
  // Debian's fonts-dejavu-core and fonts-droid-fallback (installed by
  // scripts/install-deps.sh): the PDF report inlines DejaVu Sans, and Droid Sans
  // Fallback for CJK text, so that every script prints.
  resolve: {
    alias: {
      "@debian-fonts": "/usr/share/fonts/truetype/dejavu",
      "@debian-fonts-droid": "/usr/share/fonts-droid-fallback/truetype",
    },
  },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2022",
    modulePreload: { polyfill: false },
    // JavaScriptCore keeps a script's source for as long as its functions live,
    // as one byte per character only while every character is Latin-1: a single
    // symbol or emoji in a chunk doubles the memory its text holds in the page.
    rolldownOptions: { output: { charset: "ascii" } },
  },
  // The document reader's worker is a script of its own and keeps its source
  // in memory the same way.
  worker: { format: "es", rolldownOptions: { output: { charset: "ascii" } } },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  test: {
    root: ".",
    include: ["ui/**/*.test.{ts,tsx}", "src/shell/*.test.ts"],
    environment: "node",
    // The machine that runs the suite is shared and often heavily loaded; a
    // page test that renders the whole shell may need far more than the 5 s default.
    testTimeout: 30_000,
    setupFiles: ["ui/testing/vitest-setup.ts"],
  },
});
