// @vitest-environment jsdom
import { cleanup, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { resetAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../testing/render-shell";
import { createFirstRunGuard } from "./first-run-guard";

const workspace = useNativeWorkspace();

beforeEach(() => {
  resetAppStore();
  installMediaQueries();
});
afterEach(() => cleanup());

describe("the first-run guard", () => {
  it("keeps a fresh installation in the setup wizard", async () => {
    const shell = await renderShell("/home");
    expect(shell.pathname()).toBe("/setup");
    expect(await screen.findByRole("heading", { name: "Welcome to Tavorin" })).toBeTruthy();
    expect(screen.queryByRole("tablist")).toBeNull();
  });

  it("sends a finished installation from the wizard to the home page", async () => {
    await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
    const shell = await renderShell("/setup");
    expect(shell.pathname()).toBe("/home");
    expect(await screen.findByRole("heading", { name: "Workspace overview" }, { timeout: 10_000 })).toBeTruthy();
  });

  it("reads the storage configuration afresh on every navigation", async () => {
    const shell = await renderShell("/setup");
    await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
    await shell.router.navigate({ to: "/home" });
    expect(shell.pathname()).toBe("/home");
    expect(workspace().callsOf("get_storage_config").length).toBeGreaterThanOrEqual(2);
  });

  it("asks on each navigation until a read says finished, and then answers without asking", async () => {
    const answers = [false, false, true];
    let reads = 0;
    const guard = createFirstRunGuard(async () => ({ installWizardCompleted: answers[reads++] ?? false }));
    expect(await guard("/home")).toBe("/setup");
    expect(await guard("/setup/")).toBeNull();
    expect(await guard("/setup")).toBe("/home");
    expect(await guard("/setup")).toBe("/home");
    expect(await guard("/insights")).toBeNull();
    expect(reads).toBe(3);
  });

  it("shows the sentence and a retry when the configuration cannot be read", async () => {
    workspace().override("get_storage_config", () => {
      throw "Could not parse storage config: bad";
    });
    await renderShell("/home");
    expect(await screen.findByText("Could not parse storage config: bad")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
  });
});
