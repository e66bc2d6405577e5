import { MutationObserver, QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it } from "vitest";
import type { ProjectService } from "../services/project-service";
import type { Project } from "../types/records";
import { setProjectFeedback, type ProjectHistoryEvent, type ProjectToast } from "./project-feedback";
import {
  applyProjectToCache,
  createProjectMutation,
  deleteProjectMutation,
  projectWorkspaceKey,
  updateProjectMutation,
} from "./project-mutations";

const project = (overrides: Partial<Project> = {}): Project => ({
  id: "project-1",
  name: "Apollo",
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "2024-05-01T00:00:00.000Z",
  updatedAt: "2024-05-02T00:00:00.000Z",
  metadata: {},
  ...overrides,
});

function recordFeedback() {
  const events: ProjectHistoryEvent[] = [];
  const toasts: ProjectToast[] = [];
  const renames: [string, string][] = [];
  setProjectFeedback({
    recordEvent: (event) => events.push(event),
    showToast: (toast) => toasts.push(toast),
    renameProjectTabs: (id, name) => renames.push([id, name]),
  });
  return { events, toasts, renames };
}

describe("project cache updates", () => {
  afterEach(() => setProjectFeedback(null));

  it("overlays a stored project on every cached copy and keeps the list counts", () => {
    const client = new QueryClient();
    const { renames } = recordFeedback();
    client.setQueryData(
      ["projects"],
      [project({ noteCount: 2, taskCount: 3 }), project({ id: "project-2", name: "Other" })],
    );
    client.setQueryData(projectWorkspaceKey("project-1"), { project: project(), notes: [], tasks: [] });
    const renamed = project({ name: "Artemis" });
    applyProjectToCache(client, renamed);
    expect(client.getQueryData(["projects", "project-1"])).toEqual(renamed);
    expect(
      client.getQueryData<Project[]>(["projects"])?.map((entry) => [entry.name, entry.noteCount, entry.taskCount]),
    ).toEqual([
      ["Artemis", 2, 3],
      ["Other", undefined, undefined],
    ]);
    expect(client.getQueryData(projectWorkspaceKey("project-1"))).toEqual({ project: renamed, notes: [], tasks: [] });
    expect(renames).toEqual([["project-1", "Artemis"]]);
  });

  it("records, refreshes and announces a created, updated and deleted project", async () => {
    const client = new QueryClient();
    const { events, toasts } = recordFeedback();
    const created = project();
    const service = {
      createProject: async () => created,
      updateProject: async () => ({ ...created, name: "Renamed" }),
      deleteProject: async () => created,
    } as unknown as ProjectService;
    client.setQueryData(["progression-profile", "user", "u"], {});
    client.setQueryData(["projects", "project-1", "workspace"], null);

    await new MutationObserver(client, createProjectMutation(client, service)).mutate({ name: "Apollo" });
    expect(client.getQueryState(["progression-profile", "user", "u"])?.isInvalidated).toBe(true);
    await new MutationObserver(client, updateProjectMutation(client, service)).mutate({
      projectId: "project-1",
      input: {},
    });
    await new MutationObserver(client, deleteProjectMutation(client, service)).mutate("project-1");

    expect(events.map((event) => [event.action, event.title, event.timestamp === created.createdAt])).toEqual([
      ["created", "Apollo", true],
      ["updated", "Renamed", false],
      ["deleted", "Apollo", false],
    ]);
    expect(events[1]?.timestamp).toBe(created.updatedAt);
    expect(toasts).toEqual([
      { variant: "success", title: "Project created", body: '"Apollo" is ready.' },
      { variant: "success", title: "Project deleted", body: '"Apollo" was deleted.' },
    ]);
    expect(client.getQueryData(["projects", "project-1"])).toBeUndefined();
  });

  it("shows the failure sentence in an error toast", async () => {
    const client = new QueryClient();
    const { toasts } = recordFeedback();
    const service = {
      createProject: () => Promise.reject(new Error("Project name is required")),
      deleteProject: () => Promise.reject(42),
    } as unknown as ProjectService;
    await expect(
      new MutationObserver(client, createProjectMutation(client, service)).mutate({ name: "" }),
    ).rejects.toThrow();
    await expect(new MutationObserver(client, deleteProjectMutation(client, service)).mutate("p")).rejects.toBe(42);
    expect(toasts).toEqual([
      { variant: "error", title: "Could not create project", body: "Project name is required" },
      { variant: "error", title: "Could not delete project", body: "Something went wrong. Please try again." },
    ]);
  });
});
