// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { passThrough } from "../../testing/native-test-bridge";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { resetAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../testing/render-shell";
import { setProjectFeedback } from "../../data";
import { resetToastMemory } from "../../components/show-toast";
import { registerShellFeedback } from "../toasts/shell-feedback";

const workspace = useNativeWorkspace();

beforeEach(async () => {
  resetAppStore();
  resetToastMemory();
  registerShellFeedback();
  localStorage.clear();
  installMediaQueries();
  await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  await workspace().raw("workspace_db_execute", {
    query:
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Apollo', '', 'active', 'standard', $1, $1, '{}')",
    bindValues: ["2026-03-01T00:00:00.000Z"],
  });
});
afterEach(() => {
  cleanup();
  setProjectFeedback(null);
});

describe("the sidebar's quick controls", () => {
  it("offer only the pages that exist, and open them", async () => {
    const shell = await renderShell("/home");
    const controls = await screen.findByRole("navigation", { name: "Quick controls" });
    expect(
      within(controls)
        .getAllByRole("button")
        .map((button) => button.textContent),
    ).toEqual(["Search", "New Chat", "ZivezedBeta", "History"]);
    fireEvent.click(within(controls).getByRole("button", { name: /^Zivezed/ }));
    expect(await screen.findByRole("heading", { name: /^Zivezed/ })).toBeTruthy();
    expect(shell.pathname()).toBe("/insights");
    fireEvent.click(within(controls).getByRole("button", { name: "New Chat" }));
    expect(await screen.findByRole("region", { name: "Assistant chat" })).toBeTruthy();
    expect(shell.pathname()).toBe("/assistant");
    fireEvent.click(within(controls).getByRole("button", { name: "History" }));
    expect(await screen.findByRole("heading", { name: "Workspace activity" })).toBeTruthy();
    fireEvent.click(within(controls).getByRole("button", { name: "Search" }));
    expect(await screen.findByRole("heading", { name: "Find projects and chats" })).toBeTruthy();
    expect(shell.pathname()).toBe("/search");
  });

  // A failed write used to show the update's own toast and then the sidebar's.
  it("shows one toast when a favourite cannot be saved", async () => {
    workspace().override("workspace_db_execute", (args) => {
      if (String(args.query).startsWith("UPDATE projects")) throw "Could not execute statement: database is locked";
      return passThrough;
    });
    await renderShell("/home");
    fireEvent.click(await screen.findByRole("button", { name: "Favorite Apollo" }));
    // The sidebar's toast comes after the write has failed and settled.
    await screen.findByText("Could not update favorite");
    const toasts = screen
      .getAllByRole("status")
      .map((toast) => toast.textContent)
      .filter(Boolean);
    expect(toasts).toEqual(["Could not update favoriteCould not execute statement: database is locked"]);
  });
});
