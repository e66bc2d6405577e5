// @vitest-environment jsdom
import { MutationObserver, QueryClient } from "@tanstack/react-query";
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { applyProjectToCache, createProjectMutation, setProjectFeedback, type ProjectService } from "../../data";
import { resetAppStore, useAppStore } from "../../stores/app-store";
import { resetToastMemory } from "../../components/show-toast";
import { registerShellFeedback } from "./shell-feedback";
import { ToastHost } from "./toast-host";

afterEach(() => {
  cleanup();
  setProjectFeedback(null);
  resetAppStore();
  resetToastMemory();
});

describe("the shell's answer to project writes", () => {
  it("shows a failed project creation as an error toast with the failure's sentence", async () => {
    registerShellFeedback();
    render(<ToastHost />);
    const client = new QueryClient();
    const service = {
      createProject: () => Promise.reject(new Error("Could not open database: locked")),
    } as unknown as ProjectService;
    await act(async () => {
      await new MutationObserver(client, createProjectMutation(client, service))
        .mutate({ name: "Apollo" })
        .catch(() => undefined);
    });
    const toast = screen.getByRole("status");
    expect(toast.textContent).toContain("Could not create project");
    expect(toast.textContent).toContain("Could not open database: locked");
  });

  it("renames the open overview tabs of a renamed project", () => {
    registerShellFeedback();
    useAppStore.getState().upsertEditorTab({
      id: "project:p1",
      type: "project",
      title: "Old",
      path: "/projects/p1",
      projectId: "p1",
      section: "overview",
    });
    applyProjectToCache(new QueryClient(), {
      id: "p1",
      name: "New",
      description: "",
      status: "active",
      experienceMode: "standard",
      createdAt: "2024-01-01T00:00:00.000Z",
      updatedAt: "2024-01-02T00:00:00.000Z",
      metadata: {},
    });
    expect(useAppStore.getState().editorTabs.find((tab) => tab.projectId === "p1")?.title).toBe("New");
  });
});
