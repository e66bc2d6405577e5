// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetAppStore } from "../../stores/app-store";
import { resetToastMemory } from "../../components/show-toast";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { passThrough } from "../../testing/native-test-bridge";
import { useNativeWorkspace } from "../../testing/native-workspace";

const workspace = useNativeWorkspace();
let calls: { cmd: string; args: Record<string, unknown> }[] = [];

beforeEach(async () => {
  resetAppStore();
  resetToastMemory();
  installMediaQueries();
  window.localStorage.clear();
  calls = [];
  const bridge = workspace();
  await bridge.raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  for (const cmd of ["exit_app", "relaunch_app"]) {
    bridge.override(cmd, (args) => {
      calls.push({ cmd, args });
      return null;
    });
  }
});
afterEach(() => cleanup());

const slow = { timeout: 20000 };
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
const homeSettings = async () => {
  const rows = (await workspace().raw("workspace_db_select", {
    query: "SELECT value FROM workspace_settings WHERE key = 'home-page-settings'",
    bindValues: [],
  })) as { value: string }[];
  return rows[0] ? JSON.parse(rows[0].value) : null;
};

describe("the settings page", { timeout: 60000 }, () => {
  it("opens on General, saves clamped numbers and reads an unknown stored theme as System", async () => {
    window.localStorage.setItem("tavorin-default-theme", "blue");
    await renderShell("/settings?category=nothing-here");
    await screen.findByRole("heading", { name: "General" }, slow);
    const nav = screen.getByRole("navigation", { name: "Settings categories" });
    expect(
      within(nav)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual([
      "GeneralOverview and local preferences",
      "InsightsFeeds, reminders, and insight refresh windows",
      "Navigation PaneSidebar order, collapse, and recents",
      "Service ProvidersOllama and provider API keys",
      "AI Model SelectionEnable and disable chat models",
      "Vector DatabaseEmbeddings, dimensions, and indexing",
      "Danger ZoneDatabase location, relocation, and uninstall",
    ]);
    expect((screen.getByLabelText("Appearance") as HTMLSelectElement).value).toBe("system");
    fireEvent.change(screen.getByLabelText("Card rotation (seconds)"), { target: { value: "0" } });
    fireEvent.change(screen.getByLabelText("Non-keyword news ratio (%)"), { target: { value: "250" } });
    fireEvent.change(screen.getByLabelText("Needs attention window"), { target: { value: "2.6" } });
    fireEvent.change(screen.getByLabelText("Needs attention unit"), { target: { value: "weeks" } });
    click("Save settings");
    await screen.findByText("Settings saved", undefined, slow);
    expect(screen.getByRole("button", { name: "Saved" })).toBeTruthy();
    expect(await homeSettings()).toMatchObject({
      cardRotationSeconds: 1,
      newsSpotlightNonKeywordPercent: 100,
      needsAttentionWindowAmount: 3,
      needsAttentionWindowUnit: "weeks",
    });
    expect(window.localStorage.getItem("tavorin-default-theme")).toBe("system");
  });

  for (const [category, shown] of [
    ["vector-database", "Ready to run."],
    ["ai-model-selection", "The model AI Chat starts with."],
  ] as const) {
    it(`draws the ${category} settings over a stored Ollama address that is not text`, async () => {
      // An imported row with a number there threw on reading it and took the section down.
      await workspace().raw("workspace_db_execute", {
        query: "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)",
        bindValues: [JSON.stringify({ ollamaBaseUrl: 11434 })],
      });
      await renderShell(`/settings?category=${category}`);
      await screen.findByText(shown, undefined, slow);
    });
  }

  it("edits the Vector Database draft, fits the dimensions to the provider and re-indexes with progress", async () => {
    await renderShell("/settings?category=vector-database");
    await screen.findByRole("heading", { name: "Vector Database" }, slow);
    expect(screen.getByText("Ready to run.")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Embedding provider"), { target: { value: "openai" } });
    await waitFor(() =>
      expect((screen.getByLabelText("Embedding dimensions") as HTMLSelectElement).value).toBe("1536"),
    );
    fireEvent.change(screen.getByLabelText("Embedding model"), { target: { value: "text-embedding-3-large" } });
    fireEvent.change(screen.getByLabelText("Batch size"), { target: { value: "500" } });
    fireEvent.blur(screen.getByLabelText("Batch size"));
    click("Save settings");
    await screen.findByText("Settings saved", undefined, slow);
    const rows = (await workspace().raw("workspace_db_select", {
      query: "SELECT value FROM workspace_settings WHERE key = 'vector-database-settings'",
      bindValues: [],
    })) as { value: string }[];
    expect(JSON.parse(rows[0]!.value)).toMatchObject({
      embeddingProvider: "openai",
      embeddingDimensions: 1536,
      embeddingBatchSize: 128,
      openAiEmbeddingModel: "text-embedding-3-large",
    });
    click("Reindex");
    await screen.findByText("Completed. Reindexed 0 projects (0 documents, 0 notes).", undefined, slow);
    expect(screen.getByRole("progressbar", { name: "Reindex status" }).getAttribute("aria-valuenow")).toBe("100");
  });

  it("edits the Navigation Pane as a draft that the page's Save writes", async () => {
    await renderShell("/settings?category=navigation-pane");
    await screen.findByRole("heading", { name: "Navigation Pane" }, slow);
    fireEvent.change(screen.getByLabelText("Visible entries"), { target: { value: "4" } });
    fireEvent.click(screen.getByRole("radio", { name: /Partial/ }));
    const stored = async () => {
      const rows = (await workspace().raw("workspace_db_select", {
        query: "SELECT value FROM workspace_settings WHERE key = 'navigation-pane-settings'",
        bindValues: [],
      })) as { value: string }[];
      return rows[0] ? JSON.parse(rows[0].value) : null;
    };
    expect((await stored())?.recentEntriesVisibleCount).not.toBe(4);
    click("Save settings");
    await screen.findByText("Settings saved", undefined, slow);
    expect(await stored()).toMatchObject({ recentEntriesVisibleCount: 4, projectCollapseBehavior: "partial" });
  });

  it("edits the Insights drafts and saves both records with the page, amounts clamped to 1-999", async () => {
    await workspace().raw("workspace_db_execute", {
      query: "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('insights-settings', $1)",
      bindValues: [JSON.stringify({ recommendationRefreshAmount: "3", trendsRefreshUnit: "hours" })],
    });
    await renderShell("/settings?category=insights");
    await screen.findByRole("heading", { name: "Insights", level: 2 }, slow);
    expect((screen.getByLabelText("Recommendation refresh window") as HTMLInputElement).value).toBe("3");
    expect((screen.getByLabelText("Trends unit") as HTMLSelectElement).value).toBe("weeks");
    fireEvent.change(screen.getByLabelText("Retention window"), { target: { value: "1500" } });
    fireEvent.change(screen.getByLabelText("Retention unit"), { target: { value: "days" } });
    fireEvent.change(screen.getByLabelText("News feed revisit window"), { target: { value: "abc" } });
    fireEvent.change(screen.getByLabelText("Trends unit"), { target: { value: "months" } });
    click("Save settings");
    await screen.findByText("Settings saved", undefined, slow);
    const stored = async (key: string) => {
      const rows = (await workspace().raw("workspace_db_select", {
        query: "SELECT value FROM workspace_settings WHERE key = $1",
        bindValues: [key],
      })) as { value: string }[];
      return rows[0] ? JSON.parse(rows[0].value) : null;
    };
    expect(await stored("news-feed-settings")).toEqual({ retentionAmount: 999, retentionUnit: "days" });
    expect(await stored("insights-settings")).toEqual({
      recommendationRefreshAmount: 3,
      recommendationRefreshUnit: "weeks",
      trendsRefreshAmount: 1,
      trendsRefreshUnit: "months",
      newsFeedRefreshAmount: 1,
      newsFeedRefreshUnit: "days",
    });
  });

  it("throws draft edits away on Reset", async () => {
    await renderShell("/settings");
    await screen.findByRole("heading", { name: "General" }, slow);
    const field = screen.getByLabelText("Card rotation (seconds)") as HTMLInputElement;
    const before = field.value;
    fireEvent.change(field, { target: { value: "33" } });
    fireEvent.blur(field);
    click("Reset");
    await screen.findByText("Settings reset", undefined, slow);
    expect((screen.getByLabelText("Card rotation (seconds)") as HTMLInputElement).value).toBe(before);
  });

  it("restarts the product tour from General at its first visible step", async () => {
    await workspace().raw("workspace_db_execute", {
      query: "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('product-tour-state', ?)",
      bindValues: [
        JSON.stringify({ version: 1, status: "skipped", lastStepId: "home", skippedAt: "2026-01-01T00:00:00Z" }),
      ],
    });
    // jsdom lays nothing out: give the tour's targets a box on the screen.
    const layout = vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      const shown = this.hasAttribute("data-tour-id");
      return {
        left: 10,
        top: 10,
        right: shown ? 110 : 0,
        bottom: shown ? 40 : 0,
        width: shown ? 100 : 0,
        height: shown ? 30 : 0,
        x: 10,
        y: 10,
        toJSON: () => ({}),
      } as DOMRect;
    });
    try {
      let redone = 0;
      window.addEventListener("tavorin:product-tour-redo", () => (redone += 1));
      await renderShell("/settings");
      await screen.findByRole("heading", { name: "General" }, slow);
      expect(screen.queryByRole("dialog", { name: "Product tour" })).toBeNull();
      click("Redo Product Tour");
      await screen.findByText("Product tour restarted", undefined, slow);
      expect(redone).toBe(1);
      const dialog = await screen.findByRole("dialog", { name: "Product tour" }, slow);
      const readState = async () => {
        const rows = (await workspace().raw("workspace_db_select", {
          query: "SELECT value FROM workspace_settings WHERE key = 'product-tour-state'",
          bindValues: [],
        })) as { value: string }[];
        return JSON.parse(rows[0]!.value);
      };
      await waitFor(async () => expect((await readState()).status).toBe("in_progress"), slow);
      const state = await readState();
      expect(state.skippedAt).toBeUndefined();
      expect(
        within(dialog).getByText(
          `${["home", "sidebar-tools", "projects", "inside-project", "focus-vs-compass", "customize", "new-chat", "local-workspace", "settings-about"].indexOf(state.lastStepId) + 1} of 9`,
        ),
      ).toBeTruthy();
    } finally {
      layout.mockRestore();
    }
  });

  it("shows the Danger Zone and runs the uninstall wizard through the finish step, then ends the program", async () => {
    await renderShell("/settings?category=workspace-storage");
    await screen.findByRole("heading", { name: "Danger Zone" }, slow);
    await screen.findByText("Current location", undefined, slow);
    expect((screen.getByRole("button", { name: "Change workspace folder" }) as HTMLButtonElement).disabled).toBe(true);
    click("Uninstall…");
    const dialog = await screen.findByRole("dialog", { name: "Uninstall Tavorin" }, slow);
    await within(dialog).findByText(/from this computer\?/, undefined, slow);
    await waitFor(
      () => expect((within(dialog).getByRole("button", { name: "Next" }) as HTMLButtonElement).disabled).toBe(false),
      slow,
    );
    fireEvent.click(within(dialog).getByRole("button", { name: "Next" }));
    await within(dialog).findByText(/Select the components/, undefined, slow);
    for (const label of [/Default workspace database/, /Default files database/])
      fireEvent.click(within(dialog).getByLabelText(label));
    expect((within(dialog).getByLabelText(/Tavorin application/) as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(within(dialog).getByRole("button", { name: "Next" }));
    await within(dialog).findByText("Selected for removal", undefined, slow);
    const uninstall = within(dialog).getByRole("button", { name: "Uninstall" }) as HTMLButtonElement;
    expect(uninstall.disabled).toBe(true);
    fireEvent.click(within(dialog).getByLabelText(/cannot be undone/));
    fireEvent.click(uninstall);
    await within(dialog).findByText("Selected Tavorin data has been removed", undefined, slow);
    expect(within(dialog).getByText("1. Remove the application")).toBeTruthy();
    expect(within(dialog).getByRole("button", { name: "Show application in file manager" })).toBeTruthy();
    expect(dialog.textContent).not.toMatch(/Windows/);
    const config = (await workspace().raw("get_storage_config")) as { installWizardCompleted: boolean };
    expect(config.installWizardCompleted).toBe(false);
    expect(calls).toEqual([]);
    fireEvent.click(within(dialog).getAllByRole("button", { name: "Close" }).at(-1)!);
    await waitFor(() => expect(calls.map((c) => c.cmd)).toEqual(["exit_app"]), slow);
  });

  it("ends the program when the wizard is left after a later phase failed on removed data", async () => {
    // The workspace database was gone, and closing the wizard left the program
    // running on it.
    workspace().override("purge_default_storage_data_command", (args) => {
      if (args.deleteFilesDb) throw "Could not remove the files database: device busy";
      return passThrough;
    });
    await renderShell("/settings?category=workspace-storage");
    await screen.findByRole("heading", { name: "Danger Zone" }, slow);
    click("Uninstall…");
    const dialog = await screen.findByRole("dialog", { name: "Uninstall Tavorin" }, slow);
    await waitFor(
      () => expect((within(dialog).getByRole("button", { name: "Next" }) as HTMLButtonElement).disabled).toBe(false),
      slow,
    );
    fireEvent.click(within(dialog).getByRole("button", { name: "Next" }));
    await within(dialog).findByText(/Select the components/, undefined, slow);
    for (const label of [/Default workspace database/, /Default files database/]) {
      const box = within(dialog).getByLabelText(label) as HTMLInputElement;
      if (!box.checked) fireEvent.click(box);
    }
    fireEvent.click(within(dialog).getByRole("button", { name: "Next" }));
    await within(dialog).findByText("Selected for removal", undefined, slow);
    fireEvent.click(within(dialog).getByLabelText(/cannot be undone/));
    fireEvent.click(within(dialog).getByRole("button", { name: "Uninstall" }));
    await within(dialog).findByText("Could not remove the files database: device busy", undefined, slow);
    expect(calls).toEqual([]);
    fireEvent.click(within(dialog).getAllByRole("button", { name: "Close" }).at(0)!);
    await waitFor(() => expect(calls.map((c) => c.cmd)).toEqual(["exit_app"]), slow);
  });
});
