import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The front end is served from the app scheme of the native shell, so every asset
// is addressed by absolute path and the output is embedded into the executable.
export default defineConfig({
  root: "ui",
  base: "/",
  plugins: [react(), tailwindcss()],
  publicDir: "public",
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
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  test: {
    root: ".",
    include: ["ui/**/*.test.{ts,tsx}"],
    environment: "node",
    // The machine that runs the suite is shared and often heavily loaded; a
    // page test that renders the whole shell may need far more than the 5 s default.
    testTimeout: 30_000,
    setupFiles: ["ui/testing/vitest-setup.ts"],
  },
});
