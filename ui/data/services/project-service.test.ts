import { describe, expect, it, vi } from "vitest";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { FrameworkRepository } from "../api/planning/framework-repository";
import { NoteRepository } from "../api/knowledge/note-repository";
import { ProjectRepository } from "../api/projects/project-repository";
import { TaskRepository } from "../api/projects/task-repository";
import type { ActionRequest } from "./action-recorder";
import { addProjectDeletionHook, projectCleanupWarning, type DeletedProject } from "./project-deletion-hooks";
import { ProjectService, projectFileAssetsWarning, projectFrameworksWarning } from "./project-service";
import { SettingsService } from "./settings-service";

function serviceWithRecorder() {
  const actions: ActionRequest[] = [];
  const service = new ProjectService(undefined, undefined, undefined, {
    recordAction: (request) => {
      actions.push(request);
      return Promise.reject(new Error("momentum is down"));
    },
  });
  return { service, actions };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("ProjectService", () => {
  const native = useNativeWorkspace();

  it("creates a project with a trimmed name and reports it without waiting", async () => {
    const { service, actions } = serviceWithRecorder();
    const project = await service.createProject({ name: "  Moon Base  " });
    expect(project).toMatchObject({ name: "Moon Base", experienceMode: "standard" });
    await settle();
    expect(actions).toEqual([
      {
        action: "project_created",
        entityId: project.id,
        projectId: project.id,
        occurredAt: project.createdAt,
        metadata: { experienceMode: "standard", normalizedContent: "moon base", title: "Moon Base" },
      },
    ]);
  });

  it("refuses a blank name on create and update and writes nothing", async () => {
    const { service } = serviceWithRecorder();
    await expect(service.createProject({ name: "   " })).rejects.toThrow("Project name is required");
    expect(await service.listProjects()).toEqual([]);
    const project = await service.createProject({ name: "Keep" });
    await expect(service.updateProject(project.id, { name: "  " })).rejects.toThrow("Project name is required");
    expect(await service.getProject(project.id)).toEqual(project);
    await expect(service.updateProject("project-x", { name: "y" })).rejects.toThrow("Project project-x not found");
  });

  it("reports completion only when the status becomes completed", async () => {
    const { service, actions } = serviceWithRecorder();
    const project = await service.createProject({ name: "Ship" });
    const done = await service.updateProject(project.id, { status: "completed", name: " Ship It " });
    await service.updateProject(project.id, { status: "completed" });
    await settle();
    expect(actions.map((action) => action.action)).toEqual(["project_created", "project_completed"]);
    expect(actions[1]).toEqual({
      action: "project_completed",
      entityId: project.id,
      projectId: project.id,
      occurredAt: done.updatedAt,
      metadata: { normalizedContent: "ship it", title: "Ship It" },
    });
  });

  it("deletes the row before the stored files and removes the project's waypoints", async () => {
    const { service } = serviceWithRecorder();
    const settings = new SettingsService();
    const doomed = await service.createProject({ name: "Doomed" });
    const kept = await service.createProject({ name: "Kept" });
    await settings.updateNavigationPaneSettings({
      waypointPins: [
        { kind: "project-section", projectId: doomed.id, section: "planning" },
        { kind: "project-section", projectId: kept.id, section: "insights" },
      ],
      waypointLayout: [
        { type: "project", projectId: doomed.id },
        { type: "pin", pinKey: `project-section:${doomed.id}:planning` },
        { type: "pin", pinKey: `project-section:${kept.id}:insights` },
      ],
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);

    expect(await service.deleteProject(doomed.id)).toEqual(doomed);

    const order = native()
      .calls.map((call) => (call.cmd === "workspace_db_execute" ? String(call.args.query) : call.cmd))
      .filter((entry) => entry.startsWith("DELETE FROM projects") || entry === "delete_file_assets_for_project");
    expect(order).toEqual(["DELETE FROM projects WHERE id = $1", "delete_file_assets_for_project"]);
    expect(native().callsOf("delete_file_assets_for_project")[0]?.args).toEqual({ projectId: doomed.id });
    expect(await service.getProject(doomed.id)).toBeNull();
    const navigation = await settings.getNavigationPaneSettings();
    expect(navigation.waypointPins).toEqual([{ kind: "project-section", projectId: kept.id, section: "insights" }]);
    expect(navigation.waypointLayout).toEqual([{ type: "pin", pinKey: `project-section:${kept.id}:insights` }]);
    warn.mockRestore();
    await expect(service.deleteProject(doomed.id)).rejects.toThrow(`Project ${doomed.id} not found`);
  });

  it("goes on with a deletion whose file clean-up fails, logging the warning", async () => {
    const { service } = serviceWithRecorder();
    const project = await service.createProject({ name: "P" });
    native().override("delete_file_assets_for_project", () =>
      Promise.reject("Could not delete project file assets: disk I/O error"),
    );
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await service.deleteProject(project.id);
    expect(warn).toHaveBeenCalledWith(projectFileAssetsWarning, expect.anything());
    warn.mockRestore();
    expect(await service.getProject(project.id)).toBeNull();
  });

  it("keeps the stored files when the row delete fails", async () => {
    const { service } = serviceWithRecorder();
    const project = await service.createProject({ name: "P" });
    native().override("workspace_db_execute", (args) =>
      String(args.query).startsWith("DELETE FROM projects")
        ? Promise.reject("Could not execute database statement: database is locked")
        : native().raw("workspace_db_execute", args),
    );
    await expect(service.deleteProject(project.id)).rejects.toThrow("database is locked");
    expect(native().callsOf("delete_file_assets_for_project")).toEqual([]);
    expect(await service.getProject(project.id)).toEqual(project);
  });

  it("deletes the project's frameworks after its row and hands their ids to the registered clean-up", async () => {
    const { service } = serviceWithRecorder();
    const frameworks = new FrameworkRepository();
    const project = await service.createProject({ name: "P" });
    const kept = await service.createProject({ name: "Kept" });
    const mine = await frameworks.createInstance({ templateId: "template-swot", projectId: project.id });
    await frameworks.createSections(mine.id, [{ sectionKey: "strengths.notes", sortOrder: 0 }]);
    const theirs = await frameworks.createInstance({ templateId: "template-swot", projectId: kept.id });
    const deleted: DeletedProject[] = [];
    const unregister = addProjectDeletionHook((event) => deleted.push(event));
    const failing = addProjectDeletionHook(() => {
      throw new Error("storage is gone");
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);

    await service.deleteProject(project.id);
    unregister();
    failing();

    const statements = native()
      .callsOf("workspace_db_execute")
      .map((call) => String(call.args.query))
      .filter((query) => query.startsWith("DELETE"));
    expect(statements).toEqual([
      "DELETE FROM projects WHERE id = $1",
      "DELETE FROM framework_instances WHERE id IN (SELECT value FROM json_each($1))",
    ]);
    expect(deleted).toEqual([{ projectId: project.id, frameworkInstanceIds: [mine.id] }]);
    expect(warn).toHaveBeenCalledWith(projectCleanupWarning, expect.any(Error));
    expect(await frameworks.getInstanceById(mine.id)).toBeNull();
    expect((await frameworks.getInstanceById(theirs.id))?.instance.projectId).toBe(kept.id);
    warn.mockRestore();
  });

  it("finishes a deletion whose framework clean-up fails, logging the warning", async () => {
    const { service } = serviceWithRecorder();
    const project = await service.createProject({ name: "P" });
    await new FrameworkRepository().createInstance({ templateId: "template-swot", projectId: project.id });
    native().override("workspace_db_execute", (args) =>
      String(args.query).startsWith("DELETE FROM framework_instances")
        ? Promise.reject("Could not execute database statement: database is locked")
        : native().raw("workspace_db_execute", args),
    );
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await expect(service.deleteProject(project.id)).resolves.toMatchObject({ id: project.id });
    expect(warn).toHaveBeenCalledWith(projectFrameworksWarning, expect.anything());
    warn.mockRestore();
    expect(await service.getProject(project.id)).toBeNull();
  });

  it("reads a project's workspace with its notes and tasks", async () => {
    const { service } = serviceWithRecorder();
    const project = await service.createProject({ name: "P" });
    const note = await new NoteRepository().create({ title: "N", projectId: project.id });
    const task = await new TaskRepository().create({ title: "T", projectId: project.id });
    await new NoteRepository().create({ title: "Elsewhere" });
    expect(await service.getWorkspace(project.id)).toEqual({ project, notes: [note], tasks: [task] });
    expect(await service.getWorkspace("project-none")).toBeNull();
    expect(await new ProjectRepository().list()).toHaveLength(1);
  });
});
