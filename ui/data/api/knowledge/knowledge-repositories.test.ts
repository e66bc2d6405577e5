import { describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import { DocumentRepository } from "./document-repository";
import { LinkRepository } from "./link-repository";
import { NoteRepository } from "./note-repository";
import { ProjectRepository } from "../projects/project-repository";

const uuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

describe("NoteRepository", () => {
  useNativeWorkspace();
  const notes = new NoteRepository();

  it("creates, lists, updates and deletes notes", async () => {
    const project = await new ProjectRepository().create({ name: "P" });
    const loose = await notes.create({ title: "Loose" });
    const inside = await notes.create({
      title: "Inside",
      projectId: project.id,
      metadata: { tags: ["a"], template: "x" },
    });
    expect(inside).toMatchObject({
      id: expect.stringMatching(new RegExp(`^note-${uuid}$`)),
      content: "",
      projectId: project.id,
    });
    expect(loose.projectId).toBeNull();
    expect((await notes.list(project.id)).map((note) => note.id)).toEqual([inside.id]);

    const replaced = await notes.update(inside.id, { content: "Body", metadata: { tags: ["b"] } });
    expect(replaced).toMatchObject({
      title: "Inside",
      content: "Body",
      projectId: project.id,
      metadata: { tags: ["b"] },
    });
    expect((await notes.list()).map((note) => note.id)).toEqual([inside.id, loose.id]);

    const kept = await notes.update(inside.id, { title: "Renamed" });
    expect(kept.projectId).toBe(project.id);
    const detached = await notes.update(inside.id, { projectId: null });
    expect(detached.projectId).toBeNull();

    await notes.delete(loose.id);
    expect(await notes.getById(loose.id)).toBeNull();
    await expect(notes.update(loose.id, {})).rejects.toThrow(`Note ${loose.id} not found`);
  });
});

describe("DocumentRepository", () => {
  useNativeWorkspace();
  const documents = new DocumentRepository();

  it("keeps a document's files URI and texts", async () => {
    const project = await new ProjectRepository().create({ name: "P" });
    const created = await documents.create({
      projectId: project.id,
      name: "plan.pdf",
      filePath: "tavorin-files://document/document-1",
      mimeType: "application/pdf",
      kind: "pdf",
      extractedText: "Text",
    });
    expect(created).toMatchObject({
      id: expect.stringMatching(new RegExp(`^document-${uuid}$`)),
      summary: "",
      filePath: "tavorin-files://document/document-1",
    });
    const updated = await documents.update(created.id, { summary: "Short", name: null });
    expect(updated).toMatchObject({ name: "plan.pdf", summary: "Short", extractedText: "Text" });
    expect(await documents.list(project.id)).toEqual([updated]);
    await documents.delete(created.id);
    expect(await documents.list(project.id)).toEqual([]);
    await expect(documents.update(created.id, {})).rejects.toThrow(`Document ${created.id} not found`);
  });
});

describe("LinkRepository", () => {
  useNativeWorkspace();
  const links = new LinkRepository();

  it("lists and deletes the links of an entity on either end", async () => {
    const out = await links.create({
      sourceType: "note",
      sourceId: "note-a",
      targetType: "note",
      targetId: "note-b",
      linkType: "wiki",
    });
    const back = await links.create({
      sourceType: "task",
      sourceId: "task-c",
      targetType: "note",
      targetId: "note-a",
      metadata: { x: 1 },
    });
    await links.create({ sourceType: "note", sourceId: "note-b", targetType: "project", targetId: "project-z" });
    expect(back).toMatchObject({
      id: expect.stringMatching(new RegExp(`^link-${uuid}$`)),
      linkType: "reference",
      metadata: { x: 1 },
    });

    const ofA = await links.listForEntity("note", "note-a");
    expect(ofA.map((link) => link.id).sort()).toEqual([out.id, back.id].sort());

    await expect(
      links.create({
        sourceType: "note",
        sourceId: "note-a",
        targetType: "note",
        targetId: "note-b",
        linkType: "wiki",
      }),
    ).rejects.toThrow(/UNIQUE constraint failed/);

    await links.deleteForEntity("note", "note-a");
    expect(await links.listForEntity("note", "note-a")).toEqual([]);
    expect(await links.listForEntity("note", "note-b")).toHaveLength(1);
  });
});
