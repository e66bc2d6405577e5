// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  FrameworkRepository,
  ProjectService,
  SettingsService,
  getWorkspaceDbExecutor,
  type ActionRequest,
} from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { writeFrameworkOrder, readFrameworkOrder } from "./framework-order";
import { FrameworkService, frameworkReloadFailed } from "./framework-service";
import { readVersionHistory } from "./framework-versions";
import { registerPlanningCleanup } from "./planning-cleanup";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

async function rows(query: string, values: (string | number)[] = []) {
  return (await getWorkspaceDbExecutor()).select(query, values);
}

async function setUp() {
  const actions: ActionRequest[] = [];
  const recordAction = (request: ActionRequest) => {
    actions.push(request);
    return Promise.reject(new Error("momentum is down"));
  };
  const projects = new ProjectService(undefined, undefined, undefined, {
    recordAction,
    settings: new SettingsService(),
  });
  const project = await projects.createProject({ name: "Bakery" });
  const service = new FrameworkService(undefined, undefined, { recordAction });
  return { actions, projects, project, service };
}

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("creating frameworks", () => {
  const native = useNativeWorkspace();

  it("writes a SWOT framework's sixteen sections in field order, without an SCQA entry", async () => {
    const { service, project, actions } = await setUp();
    const framework = await service.createProjectFramework({
      projectId: project.id,
      templateId: "template-swot",
      title: "  Market  ",
    });
    const stored = await rows(
      "SELECT section_key, sort_order, content, metadata FROM framework_sections WHERE instance_id = $1 ORDER BY sort_order",
      [framework.instance.id],
    );
    expect(stored.map((row) => row.sort_order)).toEqual([...Array(16).keys()]);
    expect(stored.map((row) => row.section_key).slice(0, 5)).toEqual([
      "strengths.advantages",
      "strengths.customer_value",
      "strengths.proof_points",
      "strengths.notes",
      "weaknesses.gaps",
    ]);
    expect(stored.every((row) => row.content === "" && row.metadata === "{}")).toBe(true);
    expect(framework.instance).toMatchObject({ title: "Market", projectId: project.id, templateId: "template-swot" });
    expect(framework.sections.map((section) => section.sortOrder)).toEqual([...Array(16).keys()]);
    expect(await rows("SELECT id FROM scqa_entries")).toEqual([]);
    // Only one statement wrote the sections.
    expect(
      native()
        .callsOf("workspace_db_execute")
        .filter((call) => String(call.args.query).includes("INSERT INTO framework_sections")),
    ).toHaveLength(1);
    await settle();
    expect(actions.at(-1)).toEqual({
      action: "framework_created",
      entityId: framework.instance.id,
      occurredAt: framework.instance.createdAt,
      projectId: project.id,
      metadata: { normalizedContent: "swot analysis\nmarket", templateId: "template-swot", title: "Market" },
    });
  });

  it("gives an SCQA framework four sections and one empty entry, and titles an untitled one by its template", async () => {
    const { service, project, actions } = await setUp();
    const framework = await service.createProjectFramework({
      projectId: project.id,
      templateId: "template-scqa",
      title: "",
    });
    expect(framework.sections.map((section) => [section.sectionKey, section.sortOrder])).toEqual([
      ["situation", 0],
      ["complication", 1],
      ["question", 2],
      ["answer", 3],
    ]);
    const entries = await rows("SELECT framework_instance_id, project_id, context FROM scqa_entries");
    expect(entries).toEqual([{ framework_instance_id: framework.instance.id, project_id: project.id, context: "" }]);
    await settle();
    expect(actions.at(-1)?.metadata).toEqual({
      normalizedContent: "scqa framework",
      templateId: "template-scqa",
      title: "SCQA Framework",
    });
  });

  it("refuses an unknown template and a long name before writing anything", async () => {
    const { service, project } = await setUp();
    await expect(
      service.createProjectFramework({ projectId: project.id, templateId: "template-nope" }),
    ).rejects.toThrow("Framework template template-nope not found");
    await expect(
      service.createProjectFramework({ projectId: project.id, templateId: "template-swot", title: "x".repeat(51) }),
    ).rejects.toThrow("Custom framework names must be 50 characters or fewer.");
    expect(await rows("SELECT id FROM framework_instances")).toEqual([]);
  });

  it.each([
    ["its sections", "INSERT INTO framework_sections", "template-opord"],
    ["its SCQA entry", "INSERT INTO scqa_entries", "template-scqa"],
  ])("leaves no framework behind when %s cannot be written", async (_, statement, templateId) => {
    const { service, project } = await setUp();
    native().override("workspace_db_execute", (args) =>
      String(args.query).includes(statement)
        ? Promise.reject("Could not execute database statement: disk I/O error")
        : native().raw("workspace_db_execute", args),
    );
    await expect(service.createProjectFramework({ projectId: project.id, templateId })).rejects.toThrow(
      "disk I/O error",
    );
    native().clearOverride("workspace_db_execute");
    expect(await rows("SELECT id FROM framework_instances")).toEqual([]);
    expect(await rows("SELECT id FROM framework_sections")).toEqual([]);
    expect(await rows("SELECT id FROM scqa_entries")).toEqual([]);
  });

  it("fails with its sentence and removes the framework when it cannot be read back", async () => {
    const { service, project } = await setUp();
    const repository = new FrameworkRepository();
    vi.spyOn(FrameworkRepository.prototype, "getInstanceById").mockResolvedValueOnce(null);
    await expect(
      service.createProjectFramework({ projectId: project.id, templateId: "template-swot" }),
    ).rejects.toThrow(frameworkReloadFailed);
    expect(await repository.listInstancesByProject(project.id)).toEqual([]);
  });
});

describe("loading frameworks", () => {
  useNativeWorkspace();

  // An OPORD framework written under an older schema: a few coarse sections.
  async function legacyOpord(projectId: string, texts: Record<string, string>) {
    const repository = new FrameworkRepository();
    const instance = await repository.createInstance({ templateId: "template-opord", projectId });
    const keys = Object.keys(texts);
    const sections = await repository.createSections(
      instance.id,
      keys.map((sectionKey, index) => ({ sectionKey, sortOrder: index * 10 })),
    );
    await repository.updateSections(
      sections.map((section) => ({ id: section.id, content: texts[section.sectionKey]!, metadata: {} })),
    );
    return instance;
  }

  it("adds the missing fields after the highest sort order and carries legacy text into blank fields", async () => {
    const { service, project } = await setUp();
    const instance = await legacyOpord(project.id, {
      mission: "Open the Elm Street store.\n",
      "mission.statement": " ",
      command_signal: "Chat first",
      "command_signal.signal": "Phone",
      execution: "  ",
    });
    const framework = (await service.getProjectFramework(project.id, instance.id))!;
    const byKey = new Map(framework.sections.map((section) => [section.sectionKey, section]));
    expect(framework.sections).toHaveLength(53 + 4);
    expect(byKey.get("header.references")?.sortOrder).toBe(41);
    expect(byKey.get("command_signal.signal.reporting_procedures")?.sortOrder).toBe(41 + 51);
    expect(framework.sections.map((section) => section.sortOrder)).toEqual(
      [...framework.sections.map((s) => s.sortOrder)].sort((a, b) => a - b),
    );
    expect(byKey.get("mission.statement")).toMatchObject({
      content: "Open the Elm Street store.\n",
      metadata: { migratedFrom: "mission" },
    });
    expect(byKey.get("command_signal.signal.pace_plan")).toMatchObject({
      content: "Chat first",
      metadata: { migratedFrom: "command_signal" },
    });
    expect(byKey.get("execution.concept_of_operations")?.content).toBe("");
    expect(byKey.get("mission")?.content).toBe("Open the Elm Street store.\n");

    const stored = await rows(
      "SELECT section_key, content, metadata FROM framework_sections WHERE instance_id = $1 AND section_key = $2",
      [instance.id, "mission.statement"],
    );
    expect(stored).toEqual([
      {
        section_key: "mission.statement",
        content: "Open the Elm Street store.\n",
        metadata: '{"migratedFrom":"mission"}',
      },
    ]);

    // A second load finds nothing to do; clearing the field brings the legacy text back.
    expect(await service.getProjectFramework(project.id, instance.id)).toEqual(
      await service.getProjectFramework(project.id, instance.id),
    );
    await service.updateSection(byKey.get("mission.statement")!.id, "");
    const reloaded = (await service.getProjectFramework(project.id, instance.id))!;
    expect(reloaded.sections.find((section) => section.sectionKey === "mission.statement")?.content).toBe(
      "Open the Elm Street store.\n",
    );
  });

  it("gives each field one section when loads of a framework overlap", async () => {
    const { service, project } = await setUp();
    const instance = await legacyOpord(project.id, { mission: "Legacy" });
    const loads = await Promise.all([
      service.getProjectFramework(project.id, instance.id),
      service.getProjectFramework(project.id, instance.id),
      service.listProjectFrameworks(project.id),
    ]);
    const counts = await rows(
      "SELECT section_key, count(*) AS n FROM framework_sections WHERE instance_id = $1 GROUP BY section_key HAVING n > 1",
      [instance.id],
    );
    expect(counts).toEqual([]);
    expect(
      (
        await rows("SELECT count(DISTINCT sort_order) AS n FROM framework_sections WHERE instance_id = $1", [
          instance.id,
        ])
      )[0]?.n,
    ).toBe(54);
    for (const framework of [loads[0], loads[1], loads[2][0]]) expect(framework?.sections).toHaveLength(54);
  });

  it("answers null for a framework of another project or none, and lists a project's frameworks oldest first", async () => {
    const { service, project, projects } = await setUp();
    const other = await projects.createProject({ name: "Other" });
    const first = await service.createProjectFramework({ projectId: project.id, templateId: "template-swot" });
    const second = await service.createProjectFramework({ projectId: project.id, templateId: "template-opord" });
    const foreign = await service.createProjectFramework({ projectId: other.id, templateId: "template-swot" });
    expect(await service.getProjectFramework(project.id, foreign.instance.id)).toBeNull();
    expect(await service.getProjectFramework(project.id, "framework-none")).toBeNull();
    expect((await service.listProjectFrameworks(project.id)).map((framework) => framework.instance.id)).toEqual([
      first.instance.id,
      second.instance.id,
    ]);
  });

  it("stores a section's text with empty metadata and reports the edit", async () => {
    const { service, project, actions } = await setUp();
    const framework = await service.createProjectFramework({ projectId: project.id, templateId: "template-swot" });
    const section = await service.updateSection(framework.sections[0]!.id, "  Loyal Regulars \n");
    expect(section).toMatchObject({ content: "  Loyal Regulars \n", metadata: {} });
    await settle();
    expect(actions.at(-1)).toEqual({
      action: "planning_narrative_updated",
      entityId: section.id,
      occurredAt: section.updatedAt,
      projectId: project.id,
      metadata: { contentLength: 14, normalizedContent: "loyal regulars", title: "strengths.advantages" },
    });
    await expect(service.updateSection("section-none", "x")).rejects.toThrow(
      "Framework section section-none not found",
    );
  });

  it("deletes a framework with its sections and SCQA entry in one statement", async () => {
    const { service, project } = await setUp();
    const framework = await service.createProjectFramework({ projectId: project.id, templateId: "template-scqa" });
    await service.deleteInstance(framework.instance.id);
    expect(await rows("SELECT id FROM framework_instances")).toEqual([]);
    expect(await rows("SELECT id FROM framework_sections")).toEqual([]);
    expect(await rows("SELECT id FROM scqa_entries")).toEqual([]);
  });
});

describe("saving and restoring versions", () => {
  const native = useNativeWorkspace();

  async function filledSwot() {
    const context = await setUp();
    const created = await context.service.createProjectFramework({
      projectId: context.project.id,
      templateId: "template-swot",
    });
    const [advantages, value] = created.sections;
    await context.service.updateSection(advantages!.id, "Loyal regulars");
    await context.service.updateSection(value!.id, "Fresh bread daily");
    const framework = (await context.service.getProjectFramework(context.project.id, created.instance.id))!;
    return { ...context, framework };
  }

  const storedTexts = async (instanceId: string) =>
    Object.fromEntries(
      (
        await rows(
          "SELECT section_key, content FROM framework_sections WHERE instance_id = $1 AND content != '' ORDER BY sort_order",
          [instanceId],
        )
      ).map((row) => [row.section_key, row.content]),
    );

  it("brings back the saved texts and makes the version active", async () => {
    const { service, framework } = await filledSwot();
    const saved = await service.saveVersion(framework);
    expect(saved).toMatchObject({ label: "Version 1", source: "manual" });
    expect(saved.draftsByKey).toMatchObject({ "strengths.advantages": "Loyal regulars", "threats.notes": "" });
    expect(Object.keys(saved.draftsByKey)).toHaveLength(16);

    const edited = await service.getProjectFramework(framework.instance.projectId!, framework.instance.id);
    await service.updateSection(edited!.sections[0]!.id, "Changed");
    await service.updateSection(edited!.sections[15]!.id, "New worry");
    const later = await service.saveVersion(
      (await service.getProjectFramework(framework.instance.projectId!, framework.instance.id))!,
      { source: "generate" },
    );
    expect(later.label).toBe("Version 2 · Generated");

    const current = (await service.getProjectFramework(framework.instance.projectId!, framework.instance.id))!;
    const restored = await service.restoreVersion(current, saved.id);
    const expected = { "strengths.advantages": "Loyal regulars", "strengths.customer_value": "Fresh bread daily" };
    expect(await storedTexts(framework.instance.id)).toEqual(expected);
    expect(
      Object.fromEntries(restored.sections.filter((s) => s.content).map((s) => [s.sectionKey, s.content])),
    ).toEqual(expected);
    expect(readVersionHistory("swot", framework.instance.id).activeVersionId).toBe(saved.id);
    // Only the two changed sections were written, in one statement.
    const updates = native()
      .callsOf("workspace_db_execute")
      .filter((call) => String(call.args.query).includes("FROM json_each"));
    expect(JSON.parse(String((updates.at(-1)!.args.bindValues as unknown[])[1]))).toHaveLength(2);
  });

  it("changes neither the texts nor the active version when the restore cannot be written", async () => {
    const { service, framework } = await filledSwot();
    const saved = await service.saveVersion(framework);
    await service.updateSection(framework.sections[0]!.id, "Changed");
    const other = await service.saveVersion(
      (await service.getProjectFramework(framework.instance.projectId!, framework.instance.id))!,
    );
    native().override("workspace_db_execute", (args) =>
      String(args.query).startsWith("UPDATE framework_sections")
        ? Promise.reject("Could not execute database statement: database is locked")
        : native().raw("workspace_db_execute", args),
    );
    const current = (await service.getProjectFramework(framework.instance.projectId!, framework.instance.id))!;
    await expect(service.restoreVersion(current, saved.id)).rejects.toThrow("database is locked");
    native().clearOverride("workspace_db_execute");
    expect(await storedTexts(framework.instance.id)).toEqual({
      "strengths.advantages": "Changed",
      "strengths.customer_value": "Fresh bread daily",
    });
    expect(readVersionHistory("swot", framework.instance.id).activeVersionId).toBe(other.id);
    await expect(service.restoreVersion(current, "swot-version-none")).rejects.toThrow(
      "Framework version swot-version-none not found",
    );
  });

  it("saves and restores an SCQA framework's entry texts", async () => {
    const { service, project } = await setUp();
    const framework = await service.createProjectFramework({ projectId: project.id, templateId: "template-scqa" });
    const db = await getWorkspaceDbExecutor();
    await db.execute("UPDATE scqa_entries SET context = $1, executive_summary = $2 WHERE framework_instance_id = $3", [
      "Two stores",
      "Go to Elm Street",
      framework.instance.id,
    ]);
    const saved = await service.saveVersion(framework, { source: "revise" });
    expect(saved.label).toBe("Version 1 · Revised");
    expect(Object.keys(saved.draftsByKey)).toHaveLength(26);
    await db.execute("UPDATE scqa_entries SET context = $1, executive_summary = '' WHERE framework_instance_id = $2", [
      "Three stores",
      framework.instance.id,
    ]);
    await service.restoreVersion(framework, saved.id);
    expect(await rows("SELECT context, executive_summary FROM scqa_entries")).toEqual([
      { context: "Two stores", executive_summary: "Go to Elm Street" },
    ]);
    expect(readVersionHistory("scqa", framework.instance.id).versions.map((version) => version.id)).toEqual([saved.id]);
  });

  it("keeps no versions for a framework of a custom template", async () => {
    const { service, project } = await setUp();
    const db = await getWorkspaceDbExecutor();
    await db.execute("INSERT INTO framework_templates (id, name, schema) VALUES ($1, $2, $3)", [
      "template-retro",
      "Retro",
      JSON.stringify({
        sections: [{ key: "went_well", label: "Went well", hint: "", required: false }],
        allowCustomSections: false,
      }),
    ]);
    const framework = await service.createProjectFramework({ projectId: project.id, templateId: "template-retro" });
    expect(framework.sections.map((section) => section.sectionKey)).toEqual(["went_well"]);
    await expect(service.saveVersion(framework)).rejects.toThrow("Framework template template-retro keeps no versions");
  });
});

describe("deleting a project", () => {
  useNativeWorkspace();

  it("removes its frameworks, their sections, entries and versions, and keeps another project's", async () => {
    const unregister = registerPlanningCleanup();
    const { service, projects, project } = await setUp();
    const kept = await projects.createProject({ name: "Kept" });
    const swot = await service.createProjectFramework({ projectId: project.id, templateId: "template-swot" });
    const scqa = await service.createProjectFramework({ projectId: project.id, templateId: "template-scqa" });
    const other = await service.createProjectFramework({ projectId: kept.id, templateId: "template-swot" });
    for (const framework of [swot, scqa, other]) await service.saveVersion(framework);
    writeFrameworkOrder(project.id, [scqa.instance.id, swot.instance.id]);
    writeFrameworkOrder(kept.id, [other.instance.id]);

    await projects.deleteProject(project.id);
    unregister();

    expect(await rows("SELECT id FROM framework_instances")).toEqual([{ id: other.instance.id }]);
    expect(await rows("SELECT DISTINCT instance_id FROM framework_sections")).toEqual([
      { instance_id: other.instance.id },
    ]);
    expect(await rows("SELECT id FROM scqa_entries")).toEqual([]);
    expect(readVersionHistory("swot", swot.instance.id).versions).toEqual([]);
    expect(readVersionHistory("scqa", scqa.instance.id).versions).toEqual([]);
    expect(readVersionHistory("swot", other.instance.id).versions).toHaveLength(1);
    expect(readFrameworkOrder(project.id)).toEqual([]);
    expect(readFrameworkOrder(kept.id)).toEqual([other.instance.id]);
  });
});
