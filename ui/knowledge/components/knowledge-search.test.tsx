// @vitest-environment jsdom
// What one knowledge search costs against the real native core, in a project
// of many notes: typing runs one search once it pauses, and a search over
// notes that have not changed since the last one reads the settings and the
// credential store a few times in all, not once per note.
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { secretSentinel } from "../../data";
import { resetAppStore } from "../../stores/app-store";
import { useMemorySecrets } from "../../testing/memory-secrets";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";

const workspace = useNativeWorkspace();
const slow = { timeout: 30000 };
const noteCount = 40;
// The keys one reading of the assistant settings takes from the credential store.
const providerKeyCount = 5;

beforeEach(async () => {
  resetAppStore();
  installMediaQueries();
  window.localStorage.clear();
  const bridge = workspace();
  useMemorySecrets(bridge).set("provider-key:openai", "sk-test");
  // The embedding model answers one fixed vector; no Ollama is reached.
  bridge.override("request_ollama_json", () => ({
    embeddings: [Array.from({ length: 768 }, (_, i) => ((i % 7) + 1) / 10)],
  }));
  await bridge.raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  await bridge.raw("workspace_db_execute", {
    query: "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)",
    bindValues: [JSON.stringify({ apiKeys: { openai: secretSentinel } })],
  });
  const now = new Date().toISOString();
  await bridge.raw("workspace_db_execute", {
    query:
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
    bindValues: [now],
  });
  for (let n = 1; n <= noteCount; n += 1) {
    await bridge.raw("workspace_db_execute", {
      query:
        "INSERT INTO notes (id, title, content, project_id, created_at, updated_at) VALUES ($1, $2, $3, 'p1', $4, $4)",
      bindValues: [`note-${n}`, `Berth ${n}`, `Harbour crane ${n} needs a barge slot.`, now],
    });
  }
});
afterEach(() => cleanup());

const count = (test: (cmd: string, query: string) => boolean) =>
  workspace().calls.filter((call) => test(call.cmd, String(call.args.query ?? ""))).length;
const settingsReads = () =>
  count((cmd, query) => cmd === "workspace_db_select" && query.includes("workspace_settings"));
const secretReads = () => count((cmd) => cmd === "secure_read_secret");
const vectorSearches = () => count((cmd, query) => cmd === "workspace_db_select" && query.includes("embedding MATCH"));

// The results panel is drawn anew for each query, so it is looked up each time.
const resultsShown = () =>
  waitFor(
    () =>
      expect(
        within(screen.getByRole("region", { name: "Search results" })).getAllByText(/^Berth \d+$/).length,
      ).toBeGreaterThan(0),
    slow,
  );

async function typeSearch(text: string) {
  const box = await screen.findByLabelText("Search files, notes, and document text", undefined, slow);
  for (let end = 1; end <= text.length; end += 1) fireEvent.change(box, { target: { value: text.slice(0, end) } });
}

describe("the knowledge search", { timeout: 90000 }, () => {
  it("runs once typing pauses and reads settings and keys a few times per search, not per note", async () => {
    await renderShell("/projects/p1/knowledge");
    await screen.findAllByText("Berth 1.md", undefined, slow);

    const searchesBefore = vectorSearches();
    await typeSearch("harbour crane");
    await resultsShown();
    // Each key used to start a search of its own.
    await waitFor(() => expect(vectorSearches() - searchesBefore).toBe(1), slow);

    // Nothing changed since: the search used to read both settings and the
    // key once for every note before finding it unchanged.
    const [settingsBefore, secretsBefore, searchesThen] = [settingsReads(), secretReads(), vectorSearches()];
    fireEvent.change(await screen.findByLabelText("Search files, notes, and document text"), {
      target: { value: "barge slot" },
    });
    await waitFor(() => expect(vectorSearches() - searchesThen).toBe(1), slow);
    await resultsShown();
    // One reading of the vector settings for the sync and one for the search,
    // one of the assistant settings with its keys for the query's embedding.
    expect(settingsReads() - settingsBefore).toBeLessThanOrEqual(3);
    expect(secretReads() - secretsBefore).toBeLessThanOrEqual(providerKeyCount);
  });
});
