// The knowledge service over the real native core: rows, links, file assets and
// the vector index in one workspace.
import { describe, expect, it } from "vitest";
import { DocumentRepository, LinkRepository, ProjectRepository, SettingsService } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { docxFile, pdfFile, textFile } from "../testing/document-fixtures";
import { readDocumentBlobForDocument } from "./file-assets";
import { KnowledgeService } from "./knowledge-service";
import { KnowledgeVectorIndex } from "./knowledge-vector-index";
import { unsupportedFileTypeMessage } from "./document-kinds";

async function setup() {
  await new SettingsService().updateVectorDatabaseSettings({ embeddingProvider: "gemini" });
  const project = await new ProjectRepository().create({ name: "P" });
  const service = new KnowledgeService({ index: new KnowledgeVectorIndex({ readEmbeddingOptions: async () => ({}) }) });
  return { project, service };
}

describe("KnowledgeService", () => {
  const workspace = useNativeWorkspace();

  it("creates notes from templates with tags, and links wiki titles once", async () => {
    const { project, service } = await setup();
    const untitled = await service.createNote({ title: "  ", projectId: project.id });
    expect(untitled).toMatchObject({ title: "Untitled note", content: "", metadata: { tags: [], template: null } });
    const meeting = await service.createNote({ projectId: project.id, templateKey: "meeting" });
    expect(meeting.title).toBe("Meeting Notes");
    expect(meeting.content).toBe("# Agenda\n\n# Notes\n\n# Decisions\n\n# Action Items\n\n");

    const roadmap = await service.createNote({ title: "Roadmap", projectId: project.id });
    const tagged = await service.createNote({
      title: "Plan",
      projectId: project.id,
      content: "#alpha #beta text #alpha x#gamma\n## Heading\nSee [[Roadmap]] and [[Plan]] [[ ]]",
    });
    expect(tagged.metadata.tags).toEqual(["alpha", "beta"]);
    await service.updateNote(tagged.id, { content: `${tagged.content}\nagain [[Roadmap]]` });
    const links = await new LinkRepository().listForEntity("note", tagged.id);
    expect(links.map((link) => [link.sourceId, link.targetId, link.linkType])).toEqual([
      [tagged.id, roadmap.id, "wiki"],
    ]);
    await expect(service.updateNote("note-missing", {})).rejects.toThrow("Note note-missing not found");
  });

  it("uploads a document with its bytes, text and summary, and deletes both", async () => {
    const { project, service } = await setup();
    const file = await docxFile(["The launch moves to May. Budget is fixed! Who signs off? Nobody yet."]);
    const document = await service.uploadDocument(project.id, file);
    expect(document).toMatchObject({
      filePath: `tavorin-files://document/${document.id}`,
      kind: "docx",
      extractedText: "The launch moves to May. Budget is fixed! Who signs off? Nobody yet.",
      summary: "The launch moves to May. Budget is fixed! Who signs off?",
    });
    const blob = await readDocumentBlobForDocument(document);
    expect(new Uint8Array(await blob!.arrayBuffer())).toEqual(new Uint8Array(await file.arrayBuffer()));
    await service.deleteDocument(document.id);
    expect(await new DocumentRepository().list(project.id)).toEqual([]);
    await expect(workspace().invoke("read_document_blob", { assetId: document.id })).rejects.toMatch(
      "Could not read document blob",
    );
  });

  it("refuses an unknown kind before storing anything", async () => {
    const { project, service } = await setup();
    await expect(service.uploadDocument(project.id, textFile("a.zip", "x"))).rejects.toThrow(
      unsupportedFileTypeMessage,
    );
    expect(await new DocumentRepository().list(project.id)).toEqual([]);
  });

  // A crafted file_path used to read (and delete) another project's bytes.
  it("reads and deletes a document's bytes by its own id whatever its file path says", async () => {
    const { project, service } = await setup();
    const other = await service.uploadDocument(
      (await new ProjectRepository().create({ name: "Other" })).id,
      textFile("secret.txt", "secret"),
    );
    const mine = await service.uploadDocument(project.id, textFile("mine.txt", "mine"));
    const crafted = await new DocumentRepository().update(mine.id, {
      filePath: `tavorin-files://document/${other.id}`,
    });
    expect(await (await readDocumentBlobForDocument(crafted))!.text()).toBe("mine");
    await service.deleteDocument(crafted.id);
    expect(await (await readDocumentBlobForDocument(other))!.text()).toBe("secret");
  });

  it("searches semantically and by keyword, each source once, with the PDF page", async () => {
    const { project, service } = await setup();
    const pages = Array.from({ length: 8 }, (_, i) =>
      i === 6 ? "The harbour crane contract is signed" : `Filler page ${i + 1}`,
    );
    const pdf = await service.uploadDocument(project.id, await pdfFile(pages));
    expect(pdf.extractedText).toContain("[page 7] The harbour crane contract is signed");
    expect(pdf.summary.startsWith("[page")).toBe(false);
    const note = await service.createNote({ title: "CRANE schedule", content: "Dates", projectId: project.id });
    const results = await service.search(project.id, "Crane");
    expect(results.filter((hit) => hit.id === pdf.id)).toHaveLength(1);
    expect(results.find((hit) => hit.id === pdf.id)!.anchor.page).toBe(7);
    expect(results.filter((hit) => hit.id === note.id)).toHaveLength(1);
    expect(await service.search(project.id, "   ")).toEqual([]);
  });

  it("re-indexes every project and counts what it indexed", async () => {
    const { project, service } = await setup();
    await service.createNote({ title: "N", content: "x", projectId: project.id });
    await service.uploadDocument(project.id, textFile("a.md", "# Doc"));
    await new ProjectRepository().create({ name: "Empty" });
    expect(await service.reindexAllKnowledge()).toEqual({ documentsIndexed: 1, notesIndexed: 1, projectsIndexed: 2 });
  });
});
