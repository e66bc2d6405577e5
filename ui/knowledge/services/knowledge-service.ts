// The only writer of a project's notes and documents for the knowledge base:
// notes with their tags and wiki links, uploaded documents with their stored
// bytes, extracted text and summary, both kept in the vector index; the page's
// search (semantic hits first, then keyword hits), and the re-index of the whole
// workspace. Extraction, indexing, link and progression failures are logged and
// never fail the user's change.
import {
  DocumentRepository,
  LinkRepository,
  NoteRepository,
  ProjectRepository,
  nowIso,
  reportAction,
  type Document,
  type JsonObject,
  type Note,
} from "../../data";
import { extractTextFromFile, getDocumentKind, summarizeDocumentText } from "./document-extraction";
import { deleteFileAsset, documentAssetId, readDocumentBlobForDocument, saveDocumentBlob } from "./file-assets";
import { normalizeWhitespace, pageAt, stripPageMarkers } from "./knowledge-text";
import { knowledgeVectorIndex, type KnowledgeSearchResult, type KnowledgeVectorIndex } from "./knowledge-vector-index";
import { extractTags, extractWikiLinks, noteTemplates, type NoteTemplate } from "./note-text";

export interface CreateKnowledgeNoteInput {
  title?: string;
  content?: string;
  projectId: string;
  metadata?: JsonObject;
  templateKey?: NoteTemplate["key"];
}

export interface KnowledgeNotePatch {
  title?: string;
  content?: string;
  metadata?: JsonObject;
}

export interface ReindexResult {
  documentsIndexed: number;
  notesIndexed: number;
  projectsIndexed: number;
}

export const pdfExtraction = { includePdfPageMarkers: true, maxPdfPages: 500 } as const;

export interface KnowledgeServiceDeps {
  notes?: NoteRepository;
  documents?: DocumentRepository;
  links?: LinkRepository;
  projects?: ProjectRepository;
  index?: KnowledgeVectorIndex;
}

function keywordSnippet(text: string, query: string): string {
  const normalized = normalizeWhitespace(text);
  const at = normalized.toLowerCase().indexOf(query);
  if (at < 0) return stripPageMarkers(normalized.slice(0, 180)).trim();
  const start = Math.max(0, at - 70);
  const end = Math.min(normalized.length, at + query.length + 110);
  const body = `${start > 0 ? "..." : ""}${normalized.slice(start, end)}${end < normalized.length ? "..." : ""}`;
  return stripPageMarkers(body).trim();
}

function warn(message: string, error: unknown): void {
  console.warn(message, error);
}

export class KnowledgeService {
  private readonly notes: NoteRepository;
  private readonly documents: DocumentRepository;
  private readonly links: LinkRepository;
  private readonly projects: ProjectRepository;
  private readonly index: KnowledgeVectorIndex;

  constructor(deps: KnowledgeServiceDeps = {}) {
    this.notes = deps.notes ?? new NoteRepository();
    this.documents = deps.documents ?? new DocumentRepository();
    this.links = deps.links ?? new LinkRepository();
    this.projects = deps.projects ?? new ProjectRepository();
    this.index = deps.index ?? knowledgeVectorIndex;
  }

  listNotes = (projectId: string): Promise<Note[]> => this.notes.list(projectId);
  listDocuments = (projectId: string): Promise<Document[]> => this.documents.list(projectId);
  listTemplates = (): readonly NoteTemplate[] => noteTemplates;

  async createNote(input: CreateKnowledgeNoteInput): Promise<Note> {
    const template = input.templateKey ? noteTemplates.find((entry) => entry.key === input.templateKey) : undefined;
    const content = input.content ?? template?.content ?? "";
    const note = await this.notes.create({
      title: input.title?.trim() || template?.title || "Untitled note",
      content,
      projectId: input.projectId,
      metadata: { ...(input.metadata ?? {}), tags: extractTags(content), template: input.templateKey ?? null },
    });
    await this.syncNoteLinks(note);
    await this.index.upsertNote(note).catch((error) => warn("Could not vector-index note for semantic search.", error));
    reportAction({
      action: input.templateKey === "meeting" ? "meeting_logged" : "note_created",
      entityId: note.id,
      metadata: {
        contentLength: note.content.trim().length,
        normalizedContent: `${note.title}\n${note.content}`.trim().toLowerCase(),
        templateKey: input.templateKey ?? null,
        title: note.title,
      },
      occurredAt: note.createdAt,
      projectId: input.projectId,
    });
    return note;
  }

  async updateNote(noteId: string, patch: KnowledgeNotePatch): Promise<Note> {
    const stored = await this.notes.getById(noteId);
    if (!stored) throw new Error(`Note ${noteId} not found`);
    const content = patch.content ?? stored.content;
    const note = await this.notes.update(noteId, {
      ...(patch.title !== undefined ? { title: patch.title } : {}),
      ...(patch.content !== undefined ? { content: patch.content } : {}),
      metadata: { ...stored.metadata, ...(patch.metadata ?? {}), tags: extractTags(content) },
    });
    await this.syncNoteLinks(note);
    await this.index.upsertNote(note).catch((error) => warn("Could not update semantic vector index for note.", error));
    reportAction({
      action: "note_updated",
      entityId: note.id,
      metadata: {
        contentLength: note.content.trim().length,
        normalizedContent: `${note.title}\n${note.content}`.trim().toLowerCase(),
        title: note.title,
      },
      occurredAt: note.updatedAt,
      projectId: note.projectId ?? undefined,
    });
    return note;
  }

  // Links each wiki title to the first note of the project with that title.
  // Existing links stay (the table refuses repeats); a note never links itself.
  async syncNoteLinks(note: Note): Promise<void> {
    const titles = extractWikiLinks(note.content);
    if (!note.projectId || titles.length === 0) return;
    const notes = await this.notes.list(note.projectId);
    await Promise.all(
      titles.map(async (title) => {
        const target = notes.find((candidate) => candidate.title.trim() === title.trim());
        if (!target || target.id === note.id) return;
        await this.links
          .create({ sourceType: "note", sourceId: note.id, targetType: "note", targetId: target.id, linkType: "wiki" })
          .catch(() => undefined);
      }),
    );
  }

  async uploadDocument(projectId: string, file: File): Promise<Document> {
    const kind = getDocumentKind(file);
    const run = this.index.prepareRun();
    // The text is read (in its own worker, from the file) while the row is
    // made and the bytes are stored: neither needs the other, and the document
    // is searchable that much sooner.
    const extraction = extractTextFromFile(file, kind === "pdf" ? pdfExtraction : undefined).then(
      (text) => ({ text }),
      (error: unknown) => ({ error }),
    );
    // The bytes to store are read while the row is made; a failed read is
    // answered below, where the row goes.
    const reading = file.arrayBuffer().then((buffer) => new Uint8Array(buffer));
    reading.catch(() => undefined);
    const created = await this.documents.create({
      projectId,
      name: file.name,
      filePath: "",
      mimeType: file.type || "application/octet-stream",
      kind,
      extractedText: "",
    });
    let document: Document;
    try {
      const uri = await saveDocumentBlob(created.id, file, projectId, await reading);
      document = await this.documents.update(created.id, { filePath: uri });
    } catch (error) {
      await this.documents.delete(created.id).catch(() => undefined);
      throw error;
    }
    // The text goes on the row while its chunks are embedded: the index takes
    // the document as it will be stored.
    const extracted = await extraction;
    if ("error" in extracted) {
      warn(`Could not extract searchable text from ${file.name}; keeping the uploaded file.`, extracted.error);
      await this.index
        .upsertDocument(document, undefined, run)
        .catch((error) => warn("Could not vector-index uploaded document.", error));
    } else {
      const { text } = extracted;
      const withText = { ...document, extractedText: text, summary: summarizeDocumentText(stripPageMarkers(text)) };
      const [stored] = await Promise.all([
        this.documents
          .update(document.id, { extractedText: withText.extractedText, summary: withText.summary })
          .catch((error: unknown) => {
            warn(`Could not store the searchable text of ${file.name}; keeping the uploaded file.`, error);
            return null;
          }),
        this.index
          .upsertDocument(withText, undefined, run)
          .catch((error) => warn("Could not vector-index uploaded document.", error)),
      ]);
      if (stored) document = stored;
    }
    reportAction({
      action: "document_added",
      entityId: document.id,
      metadata: { normalizedContent: document.name.trim().toLowerCase(), title: document.name },
      occurredAt: document.createdAt,
      projectId,
    });
    return document;
  }

  async deleteNote(noteId: string): Promise<void> {
    const note = await this.notes.getById(noteId);
    if (!note) return;
    await this.links.deleteForEntity("note", note.id);
    await this.notes.delete(note.id);
    await this.index
      .deleteNote(note)
      .catch((error) => warn("Could not remove note from semantic vector index.", error));
  }

  async deleteDocument(documentId: string): Promise<void> {
    const document = await this.documents.getById(documentId);
    if (!document) return;
    await deleteFileAsset(documentAssetId(document));
    await this.documents.delete(document.id);
    await this.index
      .deleteDocument(document)
      .catch((error) => warn("Could not remove document from semantic vector index.", error));
  }

  async search(projectId: string, query: string): Promise<KnowledgeSearchResult[]> {
    const [notes, documents] = await Promise.all([this.notes.list(projectId), this.documents.list(projectId)]);
    const q = query.trim().toLowerCase();
    if (!q) return [];
    reportAction({
      action: "knowledge_search_performed",
      entityId: `knowledge-search:${projectId}`,
      metadata: { normalizedContent: q, title: query.trim() },
      occurredAt: nowIso(),
      projectId,
    });
    await this.index
      .syncProject(projectId, notes, documents)
      .catch((error) => warn("Could not synchronize semantic vector index for project.", error));
    const semantic = await this.index.search(projectId, q).catch((error) => {
      warn("Could not run semantic search via sqlite-vec.", error);
      return [] as KnowledgeSearchResult[];
    });
    const keyword: KnowledgeSearchResult[] = [];
    for (const note of notes) {
      const text = `${note.title}\n${note.content}`;
      if (!text.toLowerCase().includes(q)) continue;
      keyword.push({
        id: note.id,
        sourceType: "note",
        title: note.title,
        snippet: keywordSnippet(text, q),
        sourceLabel: "Note",
        anchor: { query: q },
      });
    }
    for (const document of documents) {
      const text = `${document.name}\n${document.extractedText}`;
      const at = text.toLowerCase().indexOf(q);
      if (at < 0) continue;
      const page = pageAt(text, at);
      keyword.push({
        id: document.id,
        sourceType: "document",
        title: document.name,
        snippet: keywordSnippet(text, q),
        sourceLabel: "Document",
        anchor: page === undefined ? { query: q } : { page, query: q },
      });
    }
    const seen = new Set(semantic.map((hit) => `${hit.sourceType}:${hit.id}`));
    return [...semantic, ...keyword.filter((hit) => !seen.has(`${hit.sourceType}:${hit.id}`))];
  }

  async reindexAllKnowledge(onProgress?: (done: number, total: number) => void): Promise<ReindexResult> {
    const result: ReindexResult = { documentsIndexed: 0, notesIndexed: 0, projectsIndexed: 0 };
    const projects = await this.projects.list();
    this.index.forgetFingerprints();
    let done = 0;
    onProgress?.(0, projects.length);
    for (const project of projects) {
      const [notes, stored] = await Promise.all([this.notes.list(project.id), this.documents.list(project.id)]);
      for (const note of notes) {
        await this.index.upsertNote(note).catch((error) => warn(`Could not reindex note ${note.id}.`, error));
        result.notesIndexed += 1;
      }
      const documents: Document[] = [];
      for (let document of stored) {
        try {
          const blob = await readDocumentBlobForDocument(document);
          if (blob) {
            const file = new File([blob], document.name, { type: document.mimeType });
            const text = await extractTextFromFile(file, document.kind === "pdf" ? pdfExtraction : undefined);
            const summary = summarizeDocumentText(stripPageMarkers(text));
            if (text !== document.extractedText || summary !== document.summary)
              document = await this.documents.update(document.id, { extractedText: text, summary });
          }
        } catch (error) {
          warn(`Could not refresh extracted text for document ${document.id}.`, error);
        }
        await this.index
          .upsertDocument(document)
          .catch((error) => warn(`Could not reindex document ${document.id}.`, error));
        documents.push(document);
        result.documentsIndexed += 1;
      }
      await this.index
        .syncProject(project.id, notes, documents)
        .catch((error) => warn(`Could not sync vector index for project ${project.id}.`, error));
      result.projectsIndexed += 1;
      done += 1;
      onProgress?.(done, projects.length);
    }
    return result;
  }
}

export const knowledgeService = new KnowledgeService();
