import { describe, expect, it } from "vitest";
import { FrameworkRepository, ProjectRepository, type ActionRequest } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { ScqaService } from "./scqa-service";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("ScqaService", () => {
  useNativeWorkspace();

  async function setUp() {
    const actions: ActionRequest[] = [];
    const service = new ScqaService(undefined, {
      recordAction: (request) => {
        actions.push(request);
        throw new Error("momentum is down");
      },
    });
    const project = await new ProjectRepository().create({ name: "Bakery" });
    const instance = await new FrameworkRepository().createInstance({
      templateId: "template-scqa",
      projectId: project.id,
    });
    return { actions, service, project, instance };
  }

  it("creates a missing entry once, also when two first reads overlap", async () => {
    const { service, project, instance } = await setUp();
    const [first, second] = await Promise.all([
      service.ensureFrameworkEntry(project.id, instance.id),
      service.ensureFrameworkEntry(project.id, instance.id),
    ]);
    expect(second).toEqual(first);
    expect(first).toMatchObject({
      frameworkInstanceId: instance.id,
      projectId: project.id,
      context: "",
      executiveSummary: "",
    });
    expect(await service.listProjectEntries(project.id)).toEqual([first]);
    await expect(service.ensureFrameworkEntry(project.id, "framework-gone")).rejects.toThrow(
      "FOREIGN KEY constraint failed",
    );
  });

  it("keeps the texts a patch leaves out and reports the patch's text", async () => {
    const { service, project, instance, actions } = await setUp();
    const entry = await service.ensureFrameworkEntry(project.id, instance.id);
    await service.updateEntry(entry.id, { context: "Two stores" });
    const updated = await service.updateEntry(entry.id, {
      recommendation: " Open on Elm Street ",
      risks: "Rent\nFlour",
    });
    expect(updated).toMatchObject({
      context: "Two stores",
      recommendation: " Open on Elm Street ",
      risks: "Rent\nFlour",
    });
    await settle();
    expect(actions.at(-1)).toEqual({
      action: "planning_narrative_updated",
      entityId: entry.id,
      occurredAt: updated.updatedAt,
      projectId: project.id,
      metadata: {
        contentLength: 30,
        normalizedContent: "open on elm street \nrent\nflour",
        title: "SCQA strategy narrative",
      },
    });
    await expect(service.updateEntry("scqa-none", {})).rejects.toThrow("SCQA entry scqa-none not found");
  });
});
