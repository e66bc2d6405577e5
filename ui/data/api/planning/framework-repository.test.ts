import { describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import type { FrameworkSectionDefinition } from "../../types/records";
import { builtinFrameworkTemplates } from "./builtin-framework-templates";
import { getWorkspaceDbExecutor } from "../executor";
import { FrameworkRepository } from "./framework-repository";
import { opordTemplateSchema } from "./opord-template-schema";
import { ProjectRepository } from "../projects/project-repository";

const templateRows = async () => {
  const db = await getWorkspaceDbExecutor();
  return db.select("SELECT id, name, description, schema, is_builtin, updated_at FROM framework_templates ORDER BY id");
};

describe("FrameworkRepository templates", () => {
  useNativeWorkspace();
  const frameworks = new FrameworkRepository();

  it("brings the seeded rows in line with the built-in table on first read", async () => {
    const seeded = await templateRows();
    expect(seeded.map((row) => [row.id, row.name])).toEqual([
      ["template-opord", "OPORD"],
      ["template-scqa", "SCQA"],
      ["template-swot", "SWOT Analysis"],
    ]);

    const listed = await frameworks.listTemplates();
    expect(listed.map((template) => template.id)).toEqual(["template-opord", "template-scqa", "template-swot"]);
    expect(listed.every((template) => template.isBuiltin)).toBe(true);

    const rows = await templateRows();
    for (const builtin of builtinFrameworkTemplates) {
      const row = rows.find((candidate) => candidate.id === builtin.id);
      expect(row, builtin.id).toMatchObject({
        name: builtin.name,
        description: builtin.description,
        schema: JSON.stringify(builtin.schema),
        is_builtin: 1,
      });
    }

    // A second read finds nothing to change.
    await frameworks.listTemplates();
    expect(await templateRows()).toEqual(rows);
  });

  it("keeps the seeded schema text of the unchanged templates", async () => {
    const seeded = await templateRows();
    const scqa = builtinFrameworkTemplates.find((template) => template.id === "template-scqa")!;
    const swot = builtinFrameworkTemplates.find((template) => template.id === "template-swot")!;
    expect(seeded.find((row) => row.id === "template-scqa")?.schema).toBe(JSON.stringify(scqa.schema));
    expect(seeded.find((row) => row.id === "template-swot")?.schema).toBe(JSON.stringify(swot.schema));
  });

  it("lists user templates after every built-in and restores a missing built-in row", async () => {
    const db = await getWorkspaceDbExecutor();
    await db.execute(
      "INSERT INTO framework_templates (id, name, description, schema, is_builtin) VALUES ($1, $2, '', $3, 0)",
      ["template-user", "Alpha", '{"sections":[],"allowCustomSections":true}'],
    );
    await db.execute("DELETE FROM framework_templates WHERE id = 'template-swot'");

    const listed = await frameworks.listTemplates();
    expect(listed.map((template) => template.name)).toEqual([
      "OPORD (Operations Order)",
      "SCQA Framework",
      "SWOT Analysis",
      "Alpha",
    ]);
    expect(listed[3]).toMatchObject({ isBuiltin: false, schema: { sections: [], allowCustomSections: true } });
    expect((await templateRows()).some((row) => row.id === "template-swot")).toBe(true);
    expect(await frameworks.getTemplateById("template-nope")).toBeNull();
  });

  it("fails a read that maps a user template whose schema is no JSON", async () => {
    const db = await getWorkspaceDbExecutor();
    await db.execute("INSERT INTO framework_templates (id, name, schema) VALUES ('template-bad', 'Bad', '{oops')");
    await expect(frameworks.getTemplateById("template-bad")).rejects.toThrow(SyntaxError);
  });
});

describe("FrameworkRepository instances and sections", () => {
  useNativeWorkspace();
  const frameworks = new FrameworkRepository();

  it("assembles bundles with their template and sections in order", async () => {
    const project = await new ProjectRepository().create({ name: "P" });
    const instance = await frameworks.createInstance({
      templateId: "template-swot",
      projectId: project.id,
      title: "Launch",
    });
    expect(instance).toMatchObject({ id: expect.stringMatching(/^framework-/), noteId: null, title: "Launch" });
    const second = await frameworks.createSection(instance.id, "strengths.customer_value", 1);
    const first = await frameworks.createSection(instance.id, "strengths.advantages", 0);
    expect(first).toMatchObject({ id: expect.stringMatching(/^section-/), content: "", metadata: {}, sortOrder: 0 });

    const written = await frameworks.updateSection(first.id, { content: "Brand", metadata: { source: "ai" } });
    expect(written).toMatchObject({ content: "Brand", metadata: { source: "ai" } });
    await expect(frameworks.updateSection("section-missing", { content: "" })).rejects.toThrow(
      "Framework section section-missing not found",
    );

    const bundle = await frameworks.getInstanceById(instance.id);
    expect(bundle?.template.name).toBe("SWOT Analysis");
    expect(bundle?.sections.map((section) => section.id)).toEqual([first.id, second.id]);
    expect(await frameworks.getInstanceByProject(project.id, "template-swot")).toEqual(bundle);
    expect(await frameworks.getInstanceByProject(project.id, "template-opord")).toBeNull();
    expect(await frameworks.listInstancesByProject(project.id)).toEqual([bundle]);

    await frameworks.deleteInstance(instance.id);
    expect(await frameworks.getInstanceById(instance.id)).toBeNull();
    const db = await getWorkspaceDbExecutor();
    expect(await db.select("SELECT id FROM framework_sections WHERE instance_id = $1", [instance.id])).toEqual([]);
  });
});

describe("FrameworkRepository section batches", () => {
  useNativeWorkspace();
  const frameworks = new FrameworkRepository();

  it("writes a batch of sections in one statement, skipping keys the instance or the batch already has", async () => {
    const project = await new ProjectRepository().create({ name: "P" });
    const instance = await frameworks.createInstance({ templateId: "template-swot", projectId: project.id });
    const [existing] = await frameworks.createSections(instance.id, [{ sectionKey: "strengths.notes", sortOrder: 0 }]);
    const written = await frameworks.createSections(instance.id, [
      { sectionKey: "strengths.advantages", sortOrder: 2 },
      { sectionKey: "strengths.notes", sortOrder: 3 },
      { sectionKey: "strengths.advantages", sortOrder: 4 },
      { sectionKey: "threats.risks", sortOrder: 1 },
    ]);
    expect(written.map((section) => [section.sectionKey, section.sortOrder])).toEqual([
      ["threats.risks", 1],
      ["strengths.advantages", 2],
    ]);
    expect((await frameworks.getInstanceById(instance.id))?.sections.map((section) => section.id)).toEqual([
      existing!.id,
      written[0]!.id,
      written[1]!.id,
    ]);
    await expect(frameworks.createSections("framework-missing", [{ sectionKey: "a", sortOrder: 0 }])).rejects.toThrow(
      "FOREIGN KEY constraint failed",
    );
    expect(await frameworks.createSections(instance.id, [])).toEqual([]);
  });

  it("stores several sections' texts at once and names a section it cannot find", async () => {
    const project = await new ProjectRepository().create({ name: "P" });
    const instance = await frameworks.createInstance({ templateId: "template-swot", projectId: project.id });
    const [a, b] = await frameworks.createSections(instance.id, [
      { sectionKey: "strengths.advantages", sortOrder: 0 },
      { sectionKey: "strengths.notes", sortOrder: 1 },
    ]);
    const text = 'Line "one"\nü \u{1F680} \\ $1';
    const updated = await frameworks.updateSections([
      { id: b!.id, content: "", metadata: { migratedFrom: "strengths" } },
      { id: a!.id, content: text, metadata: {} },
    ]);
    expect(updated.map((section) => [section.id, section.content, section.metadata])).toEqual([
      [b!.id, "", { migratedFrom: "strengths" }],
      [a!.id, text, {}],
    ]);
    await expect(frameworks.updateSections([{ id: "section-gone", content: "x", metadata: {} }])).rejects.toThrow(
      "Framework section section-gone not found",
    );
  });
});

describe("opordTemplateSchema", () => {
  it("holds 16 groups and 53 fields in document order", () => {
    const all: FrameworkSectionDefinition[] = [];
    const walk = (definitions: FrameworkSectionDefinition[]) => {
      for (const definition of definitions) {
        all.push(definition);
        walk(definition.children ?? []);
      }
    };
    walk(opordTemplateSchema.sections);
    const fields = all.filter((definition) => definition.type !== "group");
    expect(all).toHaveLength(69);
    expect(fields).toHaveLength(53);
    expect(fields[0]?.key).toBe("header.references");
    expect(fields.at(-1)?.key).toBe("command_signal.signal.reporting_procedures");
    expect(opordTemplateSchema.sections.map((section) => section.key)).toEqual([
      "header",
      "situation",
      "mission",
      "execution",
      "sustainment",
      "command_signal",
    ]);
  });
});
