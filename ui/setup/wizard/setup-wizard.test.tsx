// @vitest-environment jsdom
import path from "node:path";
import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { passThrough } from "../../testing/native-test-bridge";
import { useNativeWorkspace } from "../../testing/native-workspace";

const workspace = useNativeWorkspace();

const environment = {
  os: "linux",
  arch: "x86_64",
  cpuName: "Test CPU 8-Core",
  gpuType: null,
  gpuName: "CPU only",
  computeBackends: [
    { id: "cpu", label: "CPU", description: "Runs on the processor.", available: true, recommended: true },
    { id: "cuda", label: "CUDA", description: "NVIDIA GPUs.", available: false, recommended: false },
    { id: "vulkan", label: "Vulkan", description: "Most GPUs.", available: true, recommended: false },
  ],
  ollama: { installed: false, running: false },
};

beforeEach(() => {
  resetAppStore();
  installMediaQueries();
  const bridge = workspace();
  bridge.override("get_install_environment", () => environment);
  bridge.override("check_ollama_status", () => ({
    installed: false,
    running: false,
    version: null,
    gpuName: null,
    modelCount: null,
  }));
  bridge.override("relaunch_app", () => null);
});
afterEach(() => cleanup());

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
const heading = (name: string) => screen.findByRole("heading", { name });
const storedConfig = () => workspace().raw("get_storage_config") as Promise<Record<string, unknown>>;
const progress = async () => {
  const config = await storedConfig();
  return [config.installWizardCompleted, config.installWizardLastCompletedStep];
};

describe("the setup wizard", () => {
  it("walks the default path into the application, recording every step left", async () => {
    const shell = await renderShell("/home");
    await heading("Welcome to Tavorin");
    click("Get started");
    await heading("Workspace storage");
    await waitFor(async () => expect(await progress()).toEqual([false, "welcome"]));
    click("Continue");
    await heading("Device profile");
    expect(await progress()).toEqual([false, "storage"]);
    expect(screen.getByText("Test CPU 8-Core")).toBeTruthy();
    expect(screen.getByText("Linux")).toBeTruthy();
    click("Continue");
    await heading("Local AI with Ollama");
    await waitFor(async () => expect(await progress()).toEqual([false, "device"]));
    await screen.findByText("Install Ollama to enable local AI");
    click("Skip for now");
    await heading("You're ready");
    await waitFor(async () => expect(await progress()).toEqual([false, "ollama"]));
    expect(screen.getByText("tavorin.db")).toBeTruthy();
    click("Enter Tavorin");
    await screen.findByRole("heading", { name: "Workspace overview" }, { timeout: 10_000 });
    expect(shell.pathname()).toBe("/home");
    expect(await progress()).toEqual([true, "complete"]);
  });

  it.each([
    ["ollama", "You're ready"],
    ["device", "Local AI with Ollama"],
    ["complete", "Welcome to Tavorin"],
  ])("opens after the recorded step %s at %j", async (step, title) => {
    await workspace().raw("set_install_wizard_progress", { completed: false, lastCompletedStep: step });
    await renderShell("/setup");
    expect(await heading(title)).toBeTruthy();
  });

  it("applies custom folders picked for both databases and relaunches", async () => {
    const bridge = workspace();
    const workspaceFolder = path.join(bridge.home, "chosen", "workspace");
    const filesFolder = path.join(bridge.home, "chosen", "files");
    bridge.override("pick_files_database_directory", () => filesFolder);
    bridge.override("pick_workspace_directory", () => workspaceFolder);
    await bridge.raw("set_install_wizard_progress", { completed: false, lastCompletedStep: "welcome" });
    await renderShell("/setup");
    click("Get started");
    await heading("Workspace storage");
    fireEvent.click(screen.getByLabelText("Choose a custom workspace folder"));
    click("Different locations");
    click("Browse files folder…");
    await screen.findByText(filesFolder);
    const continueButton = screen.getByRole("button", { name: "Continue" }) as HTMLButtonElement;
    expect(continueButton.disabled).toBe(true);
    click("Browse workspace folder…");
    await screen.findByText(workspaceFolder);
    expect(continueButton.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText("I understand the risks"));
    expect(continueButton.disabled).toBe(false);
    fireEvent.click(continueButton);
    await waitFor(() => expect(bridge.callsOf("relaunch_app")).toHaveLength(1));
    expect(bridge.callsOf("apply_storage_config")[0]?.args).toEqual({
      workspaceMode: "custom",
      workspaceDirectory: workspaceFolder,
      filesDatabaseMode: "custom",
      filesDatabaseDirectory: filesFolder,
    });
    const config = await storedConfig();
    expect(config).toMatchObject({ installWizardLastCompletedStep: "storage" });
  });

  it("forgets the files folder on Same location and shows a refused apply in the command's words", async () => {
    const bridge = workspace();
    bridge.override("pick_workspace_directory", () => "/srv/plans");
    bridge.override("pick_files_database_directory", () => "/srv/files");
    bridge.override("apply_storage_config", () => {
      throw "That directory is not allowed for workspace storage.";
    });
    await bridge.raw("set_install_wizard_progress", { completed: false, lastCompletedStep: "welcome" });
    await renderShell("/setup");
    click("Get started");
    await heading("Workspace storage");
    fireEvent.click(screen.getByLabelText("Choose a custom workspace folder"));
    click("Different locations");
    click("Browse files folder…");
    await screen.findByText("/srv/files");
    click("Same location");
    expect(screen.queryByText("/srv/files")).toBeNull();
    click("Browse workspace folder…");
    await screen.findByText("/srv/plans");
    fireEvent.click(screen.getByLabelText("I understand the risks"));
    click("Continue");
    expect((await screen.findByRole("alert")).textContent).toBe("That directory is not allowed for workspace storage.");
    expect(bridge.callsOf("apply_storage_config")[0]?.args).toEqual({
      workspaceMode: "custom",
      workspaceDirectory: "/srv/plans",
      filesDatabaseMode: "same-as-workspace",
      filesDatabaseDirectory: null,
    });
    expect(screen.getByRole("heading", { name: "Workspace storage" })).toBeTruthy();
    expect(await progress()).toEqual([false, "welcome"]);
    expect(bridge.callsOf("relaunch_app")).toHaveLength(0);
  });

  it("saves the chosen compute backends, leaving the CPU when every one is deselected", async () => {
    const bridge = workspace();
    await bridge.raw("set_install_wizard_progress", { completed: false, lastCompletedStep: "storage" });
    await renderShell("/setup");
    await heading("Device profile");
    const chip = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}`) });
    await waitFor(() => expect(chip("Vulkan").getAttribute("aria-pressed")).toBe("true"));
    expect((chip("CUDA") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(chip("CPU"));
    fireEvent.click(chip("Vulkan"));
    expect(chip("CPU").getAttribute("aria-pressed")).toBe("true");
    expect(chip("Vulkan").getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(chip("Vulkan"));
    click("Continue");
    await heading("Local AI with Ollama");
    await waitFor(async () => {
      const rows = (await bridge.raw("workspace_db_select", {
        query: "SELECT value FROM workspace_settings WHERE key = $1",
        bindValues: ["assistant-settings"],
      })) as Array<{ value: string }>;
      expect(JSON.parse(rows[0]?.value ?? "{}").ollamaPreferredComputeBackends).toEqual(["cpu", "vulkan"]);
    });
  });

  it("installs Ollama only after the user agreed", async () => {
    const bridge = workspace();
    bridge.override("install_ollama", () => ({
      success: false,
      message:
        "This build has no pinned checksum for /download/ollama-linux-amd64.tgz, so Ollama cannot be installed automatically.",
    }));
    await bridge.raw("set_install_wizard_progress", { completed: false, lastCompletedStep: "device" });
    await renderShell("/setup");
    await heading("Local AI with Ollama");
    fireEvent.click(await screen.findByRole("button", { name: "Install Ollama" }));
    expect(await screen.findByRole("dialog", { name: "Install Ollama" })).toBeTruthy();
    click("Cancel");
    expect(await screen.findByText("Ollama installation was cancelled.")).toBeTruthy();
    expect(bridge.callsOf("install_ollama")).toHaveLength(0);
    click("Retry installation");
    click("Download and install");
    expect(await screen.findByText(/no pinned checksum/)).toBeTruthy();
    expect(bridge.callsOf("install_ollama").map((call) => call.args)).toEqual([{ confirmedUnverifiedDownload: true }]);
  });

  it("stays where the user went when the configuration arrives late (it used to jump back to the start)", async () => {
    const bridge = workspace();
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    let reads = 0;
    // The guard's read passes at once; the wizard's own read waits for the gate.
    bridge.override("get_storage_config", async () => {
      reads += 1;
      if (reads > 1) await gate;
      return passThrough;
    });
    await renderShell("/setup");
    click("Get started");
    await heading("Workspace storage");
    release();
    await waitFor(() => expect(screen.queryByText("Loading…")).toBeNull());
    expect(screen.getByRole("heading", { name: "Workspace storage" })).toBeTruthy();
  });
});
