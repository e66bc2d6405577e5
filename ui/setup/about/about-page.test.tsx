// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAppStore } from "../../stores/app-store";
import { resetToastMemory } from "../../components/show-toast";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { resetAnnouncedVersion } from "./app-update";

const workspace = useNativeWorkspace();
const slow = { timeout: 20000 };

beforeEach(async () => {
  resetAppStore();
  resetToastMemory();
  resetAnnouncedVersion();
  installMediaQueries();
  await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
});
afterEach(() => cleanup());

describe("the About page", { timeout: 60000 }, () => {
  it("shows the platform basics and that a default build has no update service", async () => {
    workspace().override("get_platform_hardware_summary", () => ({
      os: "Linux 6.1",
      cpu: "Test CPU",
      gpu: "CPU only",
      ram: "16 GB",
    }));
    await renderShell("/about");
    await screen.findByRole("heading", { name: "Tavorin" }, slow);
    await screen.findByText("Test CPU", undefined, slow);
    expect(screen.getByText("Linux 6.1")).toBeTruthy();
    expect(screen.getByText("16 GB")).toBeTruthy();
    await screen.findByText("Update service not configured", undefined, slow);
    expect(screen.getByText("Update checks are not configured yet.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Install update" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await screen.findByText("Updates not configured", undefined, slow);
  });

  it("reads a failed hardware probe as unknown, and offers a release with its notes as plain text", async () => {
    workspace().override("get_platform_hardware_summary", () => {
      throw new Error("probe failed");
    });
    workspace().override("check_app_update", () => ({
      currentVersion: "0.9.4",
      version: "0.9.5",
      date: "not a date",
      body: "Fixes <img src=x onerror=alert(1)> things",
    }));
    await renderShell("/about");
    await screen.findByText("Unknown CPU", undefined, slow);
    expect(screen.getByText("Unknown RAM")).toBeTruthy();
    // The background toast repeats the offer's sentence, so the panel is read on its own.
    const panel = await screen.findByTestId("update-result", undefined, slow);
    await within(panel).findByText("Tavorin 0.9.5 is available.", undefined, slow);
    expect(within(panel).getByText("Update available")).toBeTruthy();
    expect(within(panel).getByText("Fixes <img src=x onerror=alert(1)> things")).toBeTruthy();
    expect(panel.querySelector("img")).toBeNull();
    expect(within(panel).getByText("Published: not a date")).toBeTruthy();
    expect(within(panel).getByRole("button", { name: "Install update" })).toBeTruthy();
    const toast = await waitFor(() => {
      const raised = screen.getAllByRole("status").find((element) => element.textContent?.includes("Update available"));
      expect(raised).toBeTruthy();
      return raised!;
    }, slow);
    expect(within(toast).getByText("Tavorin 0.9.5 is available.")).toBeTruthy();
  });
});
