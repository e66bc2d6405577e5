// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { resetAppStore, useAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { localDateKey } from "../../workspace/insights/local-dates";
import { saveAiRecommendations } from "../../workspace/insights/ai-recommendations";

const workspace = useNativeWorkspace();
// Role queries over the whole shell are slow in jsdom; the page settles well within this.
const settled = { timeout: 8000 };
const dayFromToday = (offset: number) => {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  return localDateKey(date);
};

async function sql(query: string, bindValues: unknown[] = []) {
  return workspace().raw("workspace_db_execute", { query, bindValues });
}

async function task(id: string, projectId: string, title: string, priority: string, dueDate: string | null) {
  await sql(
    "INSERT INTO tasks (id, project_id, title, description, status, priority, owner, due_date, sort_order, metadata) VALUES ($1, $2, $3, '', 'todo', $4, 'Ana', $5, 0, '{}')",
    [id, projectId, title, priority, dueDate],
  );
}

// The core's reads of every task (All Work) and of one project's tasks.
const taskReads = () =>
  workspace()
    .callsOf("workspace_db_select")
    .map((call) => ({ query: String(call.args.query), bindValues: call.args.bindValues as unknown[] }))
    .filter((call) => /FROM tasks (WHERE project_id = \$1 )?ORDER BY/.test(call.query));
const everyTaskReads = () => taskReads().filter((call) => !call.query.includes("WHERE")).length;

const storedTask = async (id: string) =>
  (
    (await workspace().raw("workspace_db_select", {
      query: "SELECT status, due_date, completed_at FROM tasks WHERE id = $1",
      bindValues: [id],
    })) as Array<Record<string, unknown>>
  )[0];

beforeEach(async () => {
  resetAppStore();
  localStorage.clear();
  installMediaQueries();
  await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  const now = new Date().toISOString();
  for (const [id, name] of [
    ["p1", "Harbour"],
    ["p2", "Bridge"],
  ]) {
    await sql(
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ($1, $2, '', 'active', 'standard', $3, $3, '{}')",
      [id, name, now],
    );
  }
  await task("today", "p1", "Pour the quay", "medium", dayFromToday(0));
  await task("late", "p2", "Order the cranes", "low", dayFromToday(-2));
});
afterEach(() => cleanup());

describe("the insights hub", () => {
  it("ranks every project's work, completes a task and defers another by a calendar day", async () => {
    await renderShell("/insights");
    const priorities = await screen.findByRole("region", { name: "Today's Priorities" }, settled);
    const today = await within(priorities).findByRole("listitem", { name: "Pour the quay" });
    const late = within(priorities).getByRole("listitem", { name: "Order the cranes" });
    expect(within(today).getByText("Due today")).toBeTruthy();
    expect(within(late).getByText("2 days overdue")).toBeTruthy();
    expect(
      within(priorities)
        .getAllByRole("listitem")
        .map((item) => item.getAttribute("aria-label")),
    ).toEqual(["Order the cranes", "Pour the quay"]);
    expect(everyTaskReads()).toBe(1);
    expect(useAppStore.getState()).toMatchObject({
      activeProjectId: null,
      activeView: "insights",
      activeProjectSection: "insights",
    });
    // Signed out, the summary e-mail is not offered: it needs the hosted service.
    const cards = screen.getByRole("combobox", { name: "Cards" }) as HTMLSelectElement;
    expect([...cards.options].map((option) => option.textContent)).toEqual([
      "Today's Priorities",
      "Momentum",
      "Attention Needed",
      "Quick Wins",
      "Opportunities",
      "Signals",
      "Scenario Mode",
    ]);

    fireEvent.click(within(late).getByRole("button", { name: "Defer +1 day" }));
    await waitFor(async () => expect((await storedTask("late"))?.due_date).toBe(dayFromToday(-1)));
    await within(priorities).findByText("Due yesterday");

    fireEvent.click(within(today).getByRole("button", { name: "Complete" }));
    await waitFor(async () => expect((await storedTask("today"))?.status).toBe("done"));
    expect((await storedTask("today"))?.completed_at).toEqual(expect.any(String));
    await waitFor(() => expect(within(priorities).queryByRole("listitem", { name: "Pour the quay" })).toBeNull());
  });

  it("keeps to one project's work and shows a stored AI title once per scope", async () => {
    const item = { category: "Tasks", title: "Re-date the crane order", detail: "The crane order is overdue." };
    const stored = {
      generatedAt: new Date().toISOString(),
      lastGeneratedAt: null,
      modelValue: "ollama::fake",
      reasoningLevel: "none" as const,
    };
    saveAiRecommendations("p1", { ...stored, items: [item] });
    saveAiRecommendations("p2", {
      ...stored,
      items: [item, { category: "Insights", title: "Add a port feed", detail: "No feeds yet." }],
    });

    const shell = await renderShell("/insights?projectId=%20p2%20");
    const priorities = await screen.findByRole("region", { name: "Today's Priorities" }, settled);
    await within(priorities).findByRole("listitem", { name: "Order the cranes" });
    expect(within(priorities).queryByRole("listitem", { name: "Pour the quay" })).toBeNull();
    // The read the route starts with the navigation is the scope's, not every task.
    expect(everyTaskReads()).toBe(0);
    expect(useAppStore.getState().activeProjectId).toBe("p2");

    fireEvent.change(screen.getByRole("combobox", { name: "Cards" }), { target: { value: "opportunities" } });
    const opportunities = await screen.findByRole("region", { name: "Opportunities" }, settled);
    expect(
      within(opportunities)
        .getAllByRole("listitem")
        .map((entry) => entry.getAttribute("aria-label")),
    ).toEqual(["Re-date the crane order", "Add a port feed"]);

    fireEvent.change(screen.getByRole("combobox", { name: "Scope" }), { target: { value: "all" } });
    await waitFor(() => expect(shell.router.state.location.search).toEqual({}));
    const all = await screen.findByRole("region", { name: "Opportunities" }, settled);
    await within(all).findByText("Tasks · Harbour", {}, settled);
    expect(within(all).getAllByText("Re-date the crane order")).toHaveLength(1);
    expect(within(all).getAllByRole("listitem")).toHaveLength(2);
    // All Work reads every task once: the route's read and the page's are one.
    expect(everyTaskReads()).toBe(1);
  });
});
