// @vitest-environment jsdom
// Work items and artifacts over stored rows this release only partly reads, as
// an import, a sync or a newer release leaves them, written through the SQL
// commands: the pages draw them, and their writes keep what was skipped.
import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAppStore } from "../../../../stores/app-store";
import { installMediaQueries, renderShell } from "../../../../shell/testing/render-shell";
import { useNativeWorkspace } from "../../../../testing/native-workspace";

const workspace = useNativeWorkspace();
const slow = { timeout: 20000 };
const now = "2024-05-01T10:00:00.000Z";
const board = {
  id: "action-board",
  type: "kanban_board",
  title: "Launch board",
  description: "",
  createdAt: now,
  tint: "from a newer release",
};
const fromNewerRelease = { id: "action-map", type: "mind_map", title: "Ideas", description: "", createdAt: now };
const withoutCreatedAt = { id: "action-old", type: "gantt_chart", title: "Old plan", description: "" };
const storedUpdates = [
  { id: "u-blank", message: "Time lost in an import", createdAt: "" },
  { id: 7, message: "An id a newer release writes" },
  { id: "u-dated", message: "Forms are up", createdAt: now, mood: "calm" },
];

const sql = (command: string, query: string, bindValues: unknown[] = []) =>
  workspace().raw(command, { query, bindValues });

beforeEach(async () => {
  resetAppStore();
  installMediaQueries();
  window.localStorage.clear();
  await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  await sql(
    "workspace_db_execute",
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, $2)",
    [now, JSON.stringify({ actionItems: [fromNewerRelease, board, withoutCreatedAt] })],
  );
  await sql(
    "workspace_db_execute",
    "INSERT INTO tasks (id, project_id, title, status, priority, sort_order, created_at, updated_at, metadata) VALUES ('t1', 'p1', 'Pour concrete', 'todo', 'medium', 0, $1, $1, $2)",
    [now, JSON.stringify({ updates: storedUpdates })],
  );
});
afterEach(() => cleanup());

const storedMetadata = async (table: "projects" | "tasks", id: string) => {
  const rows = (await sql("workspace_db_select", `SELECT metadata FROM ${table} WHERE id = $1`, [id])) as {
    metadata: string;
  }[];
  return JSON.parse(rows[0]!.metadata) as Record<string, unknown>;
};

describe("stored entries this release only partly reads", { timeout: 60000 }, () => {
  it("draws the board and the Updates tab over an update time that does not parse, and adding an update keeps every stored entry", async () => {
    // An empty time threw while the card and the timeline were drawn.
    await renderShell("/projects/p1/actions/action-board");
    const card = await screen.findByRole("article", { name: "Pour concrete" }, slow);
    expect(within(card).getByText("2 updates")).toBeTruthy();
    expect(within(card).getByText("Forms are up")).toBeTruthy();

    fireEvent.click(within(card).getByRole("button", { name: "Pour concrete" }));
    const dialog = await screen.findByRole("dialog", { name: "Pour concrete" }, slow);
    fireEvent.click(within(dialog).getByRole("tab", { name: "Updates" }));
    expect(within(dialog).getByText("Time lost in an import")).toBeTruthy();
    fireEvent.change(within(dialog).getByPlaceholderText("Add a quick update on this task."), {
      target: { value: "Cured" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Add update" }));
    await within(dialog).findByText("Cured", { selector: "p" }, slow);
    // Updates it could not read were dropped, and with them a newer release's keys.
    const updates = (await storedMetadata("tasks", "t1")).updates as Record<string, unknown>[];
    expect(updates.map((entry) => entry.message)).toEqual([
      "Cured",
      "Forms are up",
      "Time lost in an import",
      "An id a newer release writes",
    ]);
    expect(updates[1]).toMatchObject({ mood: "calm" });
  });

  it("keeps artifacts it cannot read in their places when the list is written", async () => {
    // Saving the list stored back only the entries that passed the reader.
    await renderShell("/projects/p1/actions");
    fireEvent.click(await screen.findByRole("button", { name: "Create Artifact" }, slow));
    const dialog = await screen.findByRole("dialog", { name: "Add artifact" }, slow);
    fireEvent.click(within(dialog).getByRole("button", { name: "Create artifact" }));
    await expectStored((items) => items.length === 4);
    const items = (await storedMetadata("projects", "p1")).actionItems as Record<string, unknown>[];
    expect(items.slice(0, 3)).toEqual([fromNewerRelease, board, withoutCreatedAt]);
    expect(items[3]).toMatchObject({ id: expect.stringMatching(/^action-/), createdAt: expect.any(String) });
  });
});

async function expectStored(done: (items: unknown[]) => boolean) {
  const deadline = Date.now() + slow.timeout;
  for (;;) {
    const items = (await storedMetadata("projects", "p1")).actionItems as unknown[];
    if (done(items)) return;
    if (Date.now() > deadline) throw new Error(`stored artifacts stayed ${JSON.stringify(items)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
