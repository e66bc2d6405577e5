// The upload's order of work, with the byte store and the text reader held
// back by hand: the text is read while the bytes are stored, a failed store
// leaves no row whatever the reading does (nor does a file that cannot be
// read at all), and a failed reading keeps the file.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Document, DocumentRepository } from "../../data";
import type { KnowledgeVectorIndex } from "./knowledge-vector-index";

const held = vi.hoisted(() => ({
  save: null as null | { resolve: (uri: string) => void; reject: (error: Error) => void },
  read: null as null | { resolve: (text: string) => void; reject: (error: Error) => void },
}));

vi.mock("./file-assets", () => ({
  saveDocumentBlob: () => new Promise((resolve, reject) => (held.save = { resolve, reject })),
  deleteFileAsset: vi.fn(),
  documentAssetId: vi.fn(),
  readDocumentBlobForDocument: vi.fn(),
}));
vi.mock("./document-extraction", async (original) => ({
  ...(await original<typeof import("./document-extraction")>()),
  extractTextFromFile: () => new Promise((resolve, reject) => (held.read = { resolve, reject })),
}));

const { KnowledgeService } = await import("./knowledge-service");

function fakeDocuments() {
  const rows = new Map<string, Document>();
  const repository = {
    create: async (input: Partial<Document>) => {
      const row = { id: "document-1", summary: "", createdAt: "t", updatedAt: "t", ...input } as Document;
      rows.set(row.id, row);
      return row;
    },
    update: async (id: string, patch: Partial<Document>) => {
      const row = { ...rows.get(id)!, ...patch } as Document;
      rows.set(id, row);
      return row;
    },
    delete: async (id: string) => void rows.delete(id),
  };
  return { rows, repository: repository as unknown as DocumentRepository };
}

// The file's bytes arrive on a later turn of the event loop.
const until = async (check: () => boolean) => {
  for (let i = 0; i < 100 && !check(); i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
  expect(check()).toBe(true);
};

describe("KnowledgeService.uploadDocument", () => {
  const run = { config: async () => null, options: async () => ({}) };
  const index = {
    upsertDocument: vi.fn(async () => undefined),
    prepareRun: () => run,
  } as unknown as KnowledgeVectorIndex;
  const file = new File(["%PDF-1.4"], "survey.pdf", { type: "application/pdf" });
  beforeEach(() => {
    held.save = null;
    held.read = null;
  });

  it("reads the text while the bytes are stored, then stores both on the row and indexes it", async () => {
    const { rows, repository } = fakeDocuments();
    const upload = new KnowledgeService({ documents: repository, index }).uploadDocument("p1", file);
    await until(() => held.save !== null && held.read !== null);
    held.read!.resolve("[page 1] The crane is signed.");
    held.save!.resolve("tavorin-files://document/document-1");
    const document = await upload;
    expect(document).toMatchObject({
      filePath: "tavorin-files://document/document-1",
      extractedText: "[page 1] The crane is signed.",
      summary: "The crane is signed.",
    });
    expect(rows.get("document-1")).toEqual(document);
    expect(index.upsertDocument).toHaveBeenCalledWith(document, undefined, run);
  });

  it.each([
    ["before the text is read", () => held.save!.reject(new Error("disk full"))],
    [
      "when the reading fails too",
      () => {
        held.read!.reject(new Error("unreadable"));
        held.save!.reject(new Error("disk full"));
      },
    ],
  ])("leaves no row when the bytes cannot be stored, %s", async (_, fail) => {
    const { rows, repository } = fakeDocuments();
    const upload = new KnowledgeService({ documents: repository, index }).uploadDocument("p1", file);
    await until(() => held.save !== null && held.read !== null);
    fail();
    await expect(upload).rejects.toThrow("disk full");
    expect(rows.size).toBe(0);
  });

  it("leaves no row when the file itself cannot be read", async () => {
    const { rows, repository } = fakeDocuments();
    const unreadable = new File(["%PDF-1.4"], "gone.pdf", { type: "application/pdf" });
    vi.spyOn(unreadable, "arrayBuffer").mockRejectedValue(new Error("file removed"));
    await expect(
      new KnowledgeService({ documents: repository, index }).uploadDocument("p1", unreadable),
    ).rejects.toThrow("file removed");
    expect(rows.size).toBe(0);
    expect(held.save).toBeNull();
  });

  it("keeps the stored file without text when the reading fails", async () => {
    const { repository } = fakeDocuments();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const upload = new KnowledgeService({ documents: repository, index }).uploadDocument("p1", file);
    await until(() => held.save !== null && held.read !== null);
    held.read!.reject(new Error("unreadable"));
    held.save!.resolve("tavorin-files://document/document-1");
    expect(await upload).toMatchObject({ filePath: "tavorin-files://document/document-1", extractedText: "" });
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("survey.pdf"), expect.any(Error));
    warn.mockRestore();
  });
});
