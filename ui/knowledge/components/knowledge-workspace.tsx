// A project's knowledge base: the list of notes and documents (in the user's
// saved order, with search) on the left and the selected item on the right.
// Search results open their note, or select their document with the PDF
// anchor of the hit (page and query).
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { FileText, NotebookText, Plus, Upload } from "lucide-react";
import { Button, Card, EmptyStateCard, Modal, cx } from "../../components";
import { applyStoredOrder, errorMessageOf, readKnowledgeItemOrder, showToast, useKnowledgeSelectionStore, writeKnowledgeItemOrder } from "../../shell";
import {
  useCreateKnowledgeNote, useDeleteKnowledgeItem, useKnowledgeDocuments, useKnowledgeNotes, useKnowledgeSearch,
  useUploadKnowledgeDocument,
} from "../hooks/knowledge-queries";
import { KNOWLEDGE_AND_COMPOSER_FILE_ACCEPT } from "../services/document-kinds";
import { itemKindLabel, knowledgeItems, relativeTime, type KnowledgeItem } from "../services/knowledge-items";
import { extractWikiLinks } from "../services/note-text";
import type { KnowledgeSearchResult } from "../services/knowledge-vector-index";
import { DocumentPreview } from "./document-preview";
import { MarkdownPreview } from "./markdown-preview";
import type { PdfAnchor } from "./pdf-viewer";

function marked(text: string, terms: readonly string[]) {
  if (!terms.length) return text;
  const pattern = new RegExp(`(${terms.map((term) => term.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")).join("|")})`, "gi");
  return text.split(pattern).map((part, index) =>
    terms.includes(part.toLowerCase()) ? <mark key={index}>{part}</mark> : <span key={index}>{part}</span>);
}

// 240 characters around the first occurrence of a term, with "..." where cut.
export function occurrenceSnippet(text: string, terms: readonly string[]): string {
  const normalized = text.replace(/\s+/g, " ").trim();
  if (normalized.length <= 240) return normalized;
  const lower = normalized.toLowerCase();
  const sorted = [...terms].sort((a, b) => b.length - a.length);
  const found = sorted.map((term) => ({ term, at: lower.indexOf(term) })).find((hit) => hit.at >= 0);
  if (!found) return `${normalized.slice(0, 237)}...`;
  const width = Math.max(found.term.length, 240 - 6);
  let start = Math.max(0, Math.round(found.at + found.term.length / 2 - width / 2));
  start = Math.min(start, normalized.length - width);
  const end = Math.min(normalized.length, start + width);
  return `${start > 0 ? "..." : ""}${normalized.slice(start, end)}${end < normalized.length ? "..." : ""}`;
}

export function KnowledgeWorkspace({ projectId }: { projectId: string }) {
  const navigate = useNavigate();
  const notes = useKnowledgeNotes(projectId);
  const documents = useKnowledgeDocuments(projectId);
  const createNote = useCreateKnowledgeNote(projectId);
  const upload = useUploadKnowledgeDocument(projectId);
  const remove = useDeleteKnowledgeItem(projectId);
  const [query, setQuery] = useState("");
  const [anchor, setAnchor] = useState<PdfAnchor | null>(null);
  const [confirm, setConfirm] = useState<KnowledgeItem | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const search = useKnowledgeSearch(projectId, query);
  const selected = useKnowledgeSelectionStore((state) => state.selectedKnowledgeItems[projectId] ?? null);
  const select = useKnowledgeSelectionStore((state) => state.setSelectedKnowledgeItem);

  const items = useMemo(() => {
    const list = knowledgeItems(notes.data ?? [], documents.data ?? []);
    return applyStoredOrder(list, readKnowledgeItemOrder(projectId), (item) => item.key);
  }, [notes.data, documents.data, projectId]);
  useEffect(() => {
    if (!notes.data || !documents.data) return;
    const keys = items.map((item) => item.key);
    if (keys.join("|") !== readKnowledgeItemOrder(projectId).join("|")) writeKnowledgeItemOrder(projectId, keys);
  }, [items, notes.data, documents.data, projectId]);

  const searching = query.trim().length > 1;
  const resultKeys = new Set((search.data ?? []).map((hit) => `${hit.sourceType}:${hit.id}`));
  const shown = searching ? items.filter((item) => resultKeys.has(item.key)) : items;
  const current = items.find((item) => selected && item.id === selected.itemId && item.itemType === selected.itemType) ?? items[0] ?? null;
  const terms = [...new Set(query.trim().toLowerCase().split(/\s+/).filter(Boolean))];

  const newNote = async () => {
    try {
      const note = await createNote.mutateAsync({ title: `Untitled note ${(notes.data?.length ?? 0) + 1}`, content: "" });
      select(projectId, { itemId: note.id, itemType: "note" });
    } catch (error) {
      showToast("Could not create note", errorMessageOf(error), "error");
    }
  };
  const uploadFiles = async (files: FileList | null) => {
    for (const file of Array.from(files ?? [])) {
      try {
        const document = await upload.mutateAsync(file);
        select(projectId, { itemId: document.id, itemType: "document" });
      } catch (error) {
        showToast("Could not upload file", errorMessageOf(error), "error");
      }
    }
    if (fileInput.current) fileInput.current.value = "";
  };
  const openResult = (hit: KnowledgeSearchResult) => {
    if (hit.sourceType === "note") {
      select(projectId, { itemId: hit.id, itemType: "note" });
      void navigate({ to: `/projects/${projectId}/knowledge/note/${hit.id}` });
      return;
    }
    select(projectId, { itemId: hit.id, itemType: "document" });
    setAnchor({ ...(hit.anchor.page ? { page: hit.anchor.page } : {}), query: hit.anchor.query || query.trim() });
  };
  const confirmDelete = async () => {
    if (!confirm) return;
    const item = confirm;
    setConfirm(null);
    if (current?.key === item.key) {
      const next = items.find((other) => other.key !== item.key);
      select(projectId, next ? { itemId: next.id, itemType: next.itemType } : null);
    }
    try {
      await remove.mutateAsync({ itemType: item.itemType, id: item.id });
    } catch (error) {
      showToast("Could not delete", errorMessageOf(error), "error");
    }
  };

  const documentCount = documents.data?.length ?? 0;
  const noteCount = notes.data?.length ?? 0;
  const loading = notes.isPending || documents.isPending;
  return (
    <div className="flex h-full min-h-0 flex-col gap-4">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <p className="text-xs uppercase tracking-wide text-fg-muted">Project files &amp; notes</p>
          <h1 className="text-2xl font-semibold text-fg">Knowledge Base</h1>
          <p className="text-sm text-fg-muted">Notes, documents, and meeting transcripts in one searchable place.</p>
        </div>
        <div className="flex gap-2">
          <Button onClick={() => void newNote()} disabled={createNote.isPending}><Plus size={16} />New Note</Button>
          <Button variant="secondary" onClick={() => fileInput.current?.click()} disabled={upload.isPending}><Upload size={16} />{upload.isPending ? "Uploading..." : "File"}</Button>
          <input ref={fileInput} type="file" accept={KNOWLEDGE_AND_COMPOSER_FILE_ACCEPT} className="hidden" aria-label="Upload file" onChange={(event) => void uploadFiles(event.target.files)} />
        </div>
      </header>
      <div className="grid min-h-0 flex-1 grid-cols-[minmax(260px,320px)_1fr] gap-4">
        <Card className="flex min-h-0 flex-col gap-3 overflow-hidden">
          <div className="flex items-center gap-2">
            <input
              aria-label="Search files, notes, and document text"
              placeholder="Search files, notes, and document text"
              className="h-9 min-w-0 flex-1 rounded-md border border-line bg-surface px-3 text-sm"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
            />
            {query && <Button variant="ghost" onClick={() => setQuery("")}>Clear</Button>}
          </div>
          <div className="flex flex-wrap items-center gap-2 text-xs text-fg-muted">
            <span className="font-medium text-fg">Files</span>
            <span>{items.length}</span>
            <span className="rounded bg-surface-muted px-2">{documentCount} {documentCount === 1 ? "Document" : "Documents"}</span>
            <span className="rounded bg-surface-muted px-2">{noteCount} {noteCount === 1 ? "Note" : "Notes"}</span>
          </div>
          {searching && (
            <section aria-label="Search results" className="rounded-md border border-line p-2">
              <p className="mb-1 text-xs font-medium">Search results {search.data ? `(${search.data.length})` : ""}</p>
              {search.isPending ? <p className="text-xs text-fg-muted">Searching...</p> : search.data?.length ? (
                <ul className="flex max-h-64 flex-col gap-1 overflow-auto">
                  {search.data.map((hit) => (
                    <li key={`${hit.sourceType}:${hit.id}`}>
                      <button type="button" className="w-full rounded p-1 text-left hover:bg-surface-muted" onClick={() => openResult(hit)}>
                        <span className="block text-sm font-medium">{hit.title}</span>
                        <span className="block text-xs text-fg-muted">{hit.sourceLabel}{hit.anchor.page ? ` · page ${hit.anchor.page}` : ""}</span>
                        <span className="block text-xs">{marked(occurrenceSnippet(hit.snippet, terms), terms)}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              ) : <p className="text-xs text-fg-muted">No matching files in this knowledge base yet.</p>}
            </section>
          )}
          {loading ? <p className="text-sm text-fg-muted">Loading knowledge base...</p> : shown.length === 0 ? (
            searching ? <EmptyStateCard title="No matching files" description="Try a different search to find the file you need." />
              : <EmptyStateCard title="No files yet" description="Add documents or create a markdown note to start building this knowledge base." />
          ) : (
            <ul className="flex min-h-0 flex-col gap-1 overflow-auto" aria-label="Knowledge items">
              {shown.map((item) => (
                <li key={item.key} className={cx("group flex items-center gap-2 rounded-md px-2 py-1.5", current?.key === item.key ? "bg-accent/10" : "hover:bg-surface-muted")}>
                  <button type="button" className="flex min-w-0 flex-1 items-center gap-2 text-left" onClick={() => { setAnchor(null); select(projectId, { itemId: item.id, itemType: item.itemType }); }}>
                    {item.itemType === "note" ? <NotebookText size={16} /> : <FileText size={16} />}
                    <span className="min-w-0">
                      <span className="block truncate text-sm font-medium">{item.name}</span>
                      <span className="block text-xs text-fg-muted">{itemKindLabel(item)} · Updated {relativeTime(item.updatedAt)}</span>
                    </span>
                  </button>
                  <button type="button" className="text-xs text-fg-muted opacity-0 group-hover:opacity-100" aria-label={`Remove ${item.name}`} onClick={() => setConfirm(item)}>✕</button>
                </li>
              ))}
            </ul>
          )}
        </Card>
        <div className="min-h-0 overflow-auto">
          {!current ? (
            <EmptyStateCard title="Knowledge Base is empty" description="Add documents or create a markdown note to start building reusable project context." />
          ) : current.itemType === "note" ? (
            <Card className="flex flex-col gap-3">
              <div className="flex items-start justify-between gap-3">
                <div>
                  <h2 className="text-lg font-semibold">{current.name}</h2>
                  <p className="text-xs text-fg-muted">Markdown · Updated {relativeTime(current.updatedAt)}</p>
                  <p className="flex flex-wrap gap-2 text-xs text-accent">
                    {(Array.isArray(current.note.metadata.tags) ? current.note.metadata.tags : []).map((tag) => <span key={String(tag)}>#{String(tag)}</span>)}
                    {extractWikiLinks(current.note.content).map((title) => <span key={title}>[[{title}]]</span>)}
                  </p>
                </div>
                <Button onClick={() => void navigate({ to: `/projects/${projectId}/knowledge/note/${current.id}` })}>Edit note</Button>
              </div>
              <MarkdownPreview value={current.note.content} isDarkTheme={false} />
            </Card>
          ) : (
            <Card className="flex flex-col gap-3">
              <div className="flex items-start justify-between gap-3">
                <div>
                  <p className="text-xs uppercase text-fg-muted">Document</p>
                  <h2 className="text-lg font-semibold">{current.name}</h2>
                  <p className="text-xs text-fg-muted">Added {new Date(current.updatedAt).toLocaleString()}</p>
                </div>
                <Button variant="secondary" onClick={() => void navigate({ to: `/projects/${projectId}/knowledge/document/${current.id}` })}>Open</Button>
              </div>
              <DocumentPreview key={current.id} document={current.document} anchor={anchor} />
            </Card>
          )}
        </div>
      </div>
      <Modal open={confirm !== null} title="Remove from knowledge base?" onClose={() => setConfirm(null)}>
          <p className="text-sm">This will permanently delete {confirm?.name} from this project&apos;s knowledge base.</p>
          <div className="mt-4 flex justify-end gap-2">
            <Button variant="secondary" onClick={() => setConfirm(null)}>Cancel</Button>
            <Button onClick={() => void confirmDelete()}>Delete</Button>
          </div>
        </Modal>
    </div>
  );
}
