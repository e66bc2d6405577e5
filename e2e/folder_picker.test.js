// The native folder pickers in the real window: the GTK dialog is driven with
// xdotool (location entry, a typed path, Return or Escape) and the command
// answers the chosen path, or null when the dialog is cancelled. xdotool cannot
// type outside ASCII on a bare X server; names outside ASCII are covered by the
// native tests of the command.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { launchApp } from "./harness.js";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitForWindow(title, deadlineMs = 15000) {
  const start = Date.now();
  for (;;) {
    const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { encoding: "utf8" });
    const id = found.stdout.trim().split("\n").filter(Boolean).pop();
    if (id) return id;
    if (Date.now() - start > deadlineMs) throw new Error(`no window named ${title}`);
    await sleep(100);
  }
}

function xdotool(...args) {
  const run = spawnSync("xdotool", args, { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
}

describe("folder pickers", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => app?.close());

  it("answers the folder chosen in the dialog", async () => {
    const chosen = path.join(app.home.root, "Chosen folder");
    mkdirSync(chosen, { recursive: true });
    const answer = app.invoke("pick_workspace_directory");
    const dialog = await waitForWindow("Choose Workspace Folder");
    await sleep(300);
    xdotool("windowfocus", "--sync", dialog);
    // The dialog opens on "Recent", where nothing can be selected; from a real
    // folder the typed path is what Return chooses.
    xdotool("key", "--clearmodifiers", "alt+Home");
    await sleep(300);
    xdotool("key", "--clearmodifiers", "ctrl+l");
    await sleep(200);
    xdotool("type", "--delay", "5", chosen);
    await sleep(300);
    xdotool("key", "Return");
    assert.deepEqual(await answer, { ok: true, value: chosen });
  });

  // A folder without a local path (here GTK's own resource: tree, as a network
  // share would be) used to answer null, as if the user had cancelled.
  it("answers the picker's sentence for a folder without a local path", async () => {
    const answer = app.invoke("pick_workspace_directory");
    const dialog = await waitForWindow("Choose Workspace Folder");
    await sleep(300);
    xdotool("windowfocus", "--sync", dialog);
    xdotool("key", "--clearmodifiers", "alt+Home");
    await sleep(300);
    xdotool("key", "--clearmodifiers", "ctrl+l");
    await sleep(200);
    xdotool("type", "--delay", "5", "resource:///org/gtk/libgtk/");
    await sleep(300);
    xdotool("key", "Return");
    assert.deepEqual(await answer, {
      ok: false,
      error: "Could not open folder picker: the chosen folder has no local path: resource:///org/gtk/libgtk",
      type: "string",
    });
  });

  it("answers null when the dialog is cancelled", async () => {
    const answer = app.invoke("pick_files_database_directory");
    const dialog = await waitForWindow("Choose Files Database Folder");
    await sleep(300);
    xdotool("windowfocus", "--sync", dialog);
    xdotool("key", "Escape");
    assert.deepEqual(await answer, { ok: true, value: null });
  });
});
