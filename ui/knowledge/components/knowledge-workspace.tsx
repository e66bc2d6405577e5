// A project's knowledge base: the list of notes, documents and meeting sessions
// (in the user's saved order, with search) on the left and the selected item on
// the right. Search results open their note, or select their document with the
// PDF anchor of the hit (page and query); meeting sessions are never among them.
import { useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { Mic, Plus, Upload } from "lucide-react";
import {
  Button,
  Card,
  EmptyStateCard,
  errorMessageOf,
  showToast,
  useResolvedTheme,
  useSettledValue,
} from "../../components";
import {
  applyStoredOrder,
  useKnowledgeItemOrder,
  writeKnowledgeItemOrder,
  useAppStore,
  useKnowledgeSelectionStore,
} from "../../stores";
import {
  useCreateKnowledgeNote,
  useKnowledgeDocuments,
  useKnowledgeNotes,
  useKnowledgeSearch,
  useUploadKnowledgeDocument,
} from "../hooks/knowledge-queries";
import { knowledgeItemPath, knowledgeItemTabId, useKnowledgeItemActions } from "../hooks/knowledge-item-actions";
import { KNOWLEDGE_AND_COMPOSER_FILE_ACCEPT } from "../services/document-kinds";
import { knowledgeItems, relativeTime, type KnowledgeItem } from "../services/knowledge-items";
import { knowledgeMeetings, noKnowledgeMeetings } from "../../workspace/meeting-sessions";
import { extractWikiLinks } from "../services/note-text";
import type { KnowledgeSearchResult } from "../services/knowledge-vector-index";
import { DocumentPreview } from "./document-preview";
import { AddKnowledgeDialog, ConfirmDeleteDialog } from "./knowledge-dialogs";
import { KnowledgeItemButtons } from "./knowledge-item-buttons";
import { KnowledgeItemList, movedKeys } from "./knowledge-item-list";
import { MarkdownPreview } from "./markdown-preview";
import type { PdfAnchor } from "./pdf-viewer";
import { SearchResults } from "./search-results";

// The saved order of the project's items, following changes made elsewhere.
function useStoredOrder(projectId: string): [string[], (keys: string[]) => void] {
  const order = useKnowledgeItemOrder(projectId);
  const save = (keys: string[]) => writeKnowledgeItemOrder(projectId, keys);
  return [order, save];
}

interface PendingDelete {
  item: KnowledgeItem;
  fromView: boolean;
}

export function KnowledgeWorkspace({ projectId }: { projectId: string }) {
  const navigate = useNavigate();
  const notes = useKnowledgeNotes(projectId);
  const documents = useKnowledgeDocuments(projectId);
  const registeredMeetings = knowledgeMeetings();
  const meetings = registeredMeetings ?? noKnowledgeMeetings;
  const sessions = meetings.useSessions(projectId);
  const createSession = meetings.useCreateSession(projectId);
  const [creatingSession, setCreatingSession] = useState(false);
  const createNote = useCreateKnowledgeNote(projectId);
  const upload = useUploadKnowledgeDocument(projectId);
  const actions = useKnowledgeItemActions(projectId);
  const [query, setQuery] = useState("");
  const [anchor, setAnchor] = useState<PdfAnchor | null>(null);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);
  const [adding, setAdding] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  // The search runs, and is recorded, once the user stops typing; clearing the
  // box shows every item at once.
  const settledQuery = useSettledValue(query);
  const theme = useResolvedTheme();
  const searchedQuery = query.trim().length > 1 ? settledQuery : query;
  const search = useKnowledgeSearch(projectId, searchedQuery);
  const selected = useKnowledgeSelectionStore((state) => state.selectedKnowledgeItems[projectId] ?? null);
  const select = useKnowledgeSelectionStore((state) => state.setSelectedKnowledgeItem);
  const [storedOrder, saveOrder] = useStoredOrder(projectId);

  const wizard = useAppStore((state) => state.sectionWizardLaunch);
  useEffect(() => {
    if (wizard?.projectId !== projectId || wizard.section !== "knowledge") return;
    setAdding(true);
    useAppStore.getState().clearSectionWizard();
  }, [wizard, projectId]);

  const loaded = Boolean(notes.data && documents.data && sessions.data);
  const items = useMemo(
    () =>
      applyStoredOrder(
        knowledgeItems(notes.data ?? [], documents.data ?? [], sessions.data ?? []),
        storedOrder,
        (item) => item.key,
      ),
    [notes.data, documents.data, sessions.data, storedOrder],
  );
  useEffect(() => {
    if (!loaded) return;
    const keys = items.map((item) => item.key);
    if (keys.join("|") !== storedOrder.join("|")) saveOrder(keys);
  }, [items, loaded, storedOrder]); // eslint-disable-line react-hooks/exhaustive-deps

  const searching = searchedQuery.trim().length > 1;
  const resultKeys = new Set((search.data ?? []).map((hit) => `${hit.sourceType}:${hit.id}`));
  // Until the first results arrive the list stays whole, so it never flashes
  // "No matching files" for a search that has not answered yet.
  const filtering = searching && search.data !== undefined;
  const shown = filtering ? items.filter((item) => resultKeys.has(item.key)) : items;
  const current =
    items.find((item) => selected && item.id === selected.itemId && item.itemType === selected.itemType) ??
    items[0] ??
    null;

  const selectItem = (item: KnowledgeItem | null) =>
    select(projectId, item ? { itemId: item.id, itemType: item.itemType } : null);

  const newNote = async () => {
    try {
      const note = await createNote.mutateAsync({
        title: `Untitled note ${(notes.data?.length ?? 0) + 1}`,
        content: "",
      });
      select(projectId, { itemId: note.id, itemType: "note" });
      setAdding(false);
    } catch (error) {
      showToast("Could not create note", errorMessageOf(error), "error");
    }
  };
  // The new session goes first in the list and opens in a tab of its own.
  const newMeeting = async () => {
    setCreatingSession(true);
    try {
      const session = await createSession();
      const item = { id: session.id, itemType: "meeting_notes" as const, name: session.title };
      saveOrder([`meeting_notes:${session.id}`, ...storedOrder.filter((key) => key !== `meeting_notes:${session.id}`)]);
      select(projectId, { itemId: session.id, itemType: "meeting_notes" });
      useAppStore.getState().upsertEditorTab({
        id: knowledgeItemTabId(projectId, item),
        type: "project",
        title: session.title,
        path: knowledgeItemPath(projectId, item),
        projectId,
        section: "knowledge",
      });
      void navigate({ to: knowledgeItemPath(projectId, item) });
    } catch (error) {
      showToast("Could not create meeting notes", errorMessageOf(error), "error");
    } finally {
      setCreatingSession(false);
    }
  };
  const pickFile = () => {
    setAdding(false);
    fileInput.current?.click();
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
      void navigate({ to: knowledgeItemPath(projectId, { id: hit.id, itemType: "note" }) });
      return;
    }
    select(projectId, { itemId: hit.id, itemType: "document" });
    setAnchor({ ...(hit.anchor.page ? { page: hit.anchor.page } : {}), query: hit.anchor.query || query.trim() });
  };
  const confirmDelete = async () => {
    if (!pendingDelete) return;
    const { item } = pendingDelete;
    setPendingDelete(null);
    if (current?.key === item.key) selectItem(items.find((other) => other.key !== item.key) ?? null);
    await actions.deleteItem(item);
  };
  const reorder = (dragged: string, target: string) =>
    saveOrder(
      movedKeys(
        items.map((item) => item.key),
        dragged,
        target,
      ),
    );

  const documentCount = documents.data?.length ?? 0;
  const noteCount = notes.data?.length ?? 0;
  const meetingCount = sessions.data?.length ?? 0;
  const loading = notes.isPending || documents.isPending || sessions.isPending;
  const viewButtons = (item: KnowledgeItem) => (
    <>
      <KnowledgeItemButtons item={item} actions={actions} />
      <Button variant="secondary" onClick={() => setPendingDelete({ item, fromView: true })}>
        Remove file
      </Button>
    </>
  );
  return (
    <div className="flex h-full min-h-0 flex-col gap-4">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <p className="text-xs uppercase tracking-wide text-fg-muted">Project files &amp; notes</p>
          <h1 className="text-2xl font-semibold text-fg">Knowledge Base</h1>
          <p className="text-sm text-fg-muted">Notes, documents, and meeting transcripts in one searchable place.</p>
        </div>
        <div className="flex gap-2">
          <Button onClick={() => void newNote()} disabled={createNote.isPending}>
            <Plus size={16} />
            New Note
          </Button>
          {registeredMeetings && (
            <Button variant="secondary" onClick={() => void newMeeting()} disabled={creatingSession}>
              <Mic size={16} />
              Meeting
            </Button>
          )}
          <Button variant="secondary" onClick={pickFile} disabled={upload.isPending}>
            <Upload size={16} />
            {upload.isPending ? "Uploading..." : "File"}
          </Button>
          <input
            ref={fileInput}
            type="file"
            accept={KNOWLEDGE_AND_COMPOSER_FILE_ACCEPT}
            className="hidden"
            aria-label="Upload file"
            onChange={(event) => void uploadFiles(event.target.files)}
          />
        </div>
      </header>
      <div className="grid min-h-0 flex-1 grid-cols-[minmax(280px,340px)_1fr] gap-4">
        <Card className="flex min-h-0 flex-col gap-3 overflow-hidden">
          <div className="flex items-center gap-2">
            <input
              aria-label="Search files, notes, and document text"
              placeholder="Search files, notes, and document text"
              className="h-9 min-w-0 flex-1 rounded-md border border-line bg-surface px-3 text-sm"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
            />
            {query && (
              <Button variant="ghost" onClick={() => setQuery("")}>
                Clear
              </Button>
            )}
          </div>
          <div className="flex flex-wrap items-center gap-2 text-xs text-fg-muted">
            <span className="font-medium text-fg">Files</span>
            <span>{items.length}</span>
            <span className="rounded bg-surface-muted px-2">
              {documentCount} {documentCount === 1 ? "Document" : "Documents"}
            </span>
            <span className="rounded bg-surface-muted px-2">
              {noteCount} {noteCount === 1 ? "Note" : "Notes"}
            </span>
            {registeredMeetings && (
              <span className="rounded bg-surface-muted px-2">
                {meetingCount} {meetingCount === 1 ? "Meeting" : "Meetings"}
              </span>
            )}
          </div>
          {searching && (
            <>
              <p className="text-xs text-fg-muted" title="Clear search to reorder">
                Reordering disabled while searching
              </p>
              <SearchResults
                key={`${projectId}\n${searchedQuery.trim()}`}
                results={search.data}
                pending={search.isPending}
                items={items}
                query={searchedQuery}
                onOpen={openResult}
              />
            </>
          )}
          {loading ? (
            <p className="text-sm text-fg-muted">Loading knowledge base...</p>
          ) : shown.length === 0 ? (
            filtering ? (
              <EmptyStateCard
                title="No matching files"
                description="Try a different search to find the file you need."
              />
            ) : (
              <EmptyStateCard
                title="No files yet"
                description="Add documents or create a markdown note to start building this knowledge base."
              />
            )
          ) : (
            <KnowledgeItemList
              items={shown}
              selectedKey={current?.key ?? null}
              sortable={!searching}
              onSelect={(item) => {
                setAnchor(null);
                selectItem(item);
              }}
              onReorder={reorder}
              buttonsFor={(item) => (
                <KnowledgeItemButtons
                  item={item}
                  actions={actions}
                  removeLabel="Remove"
                  className={
                    item.key === current?.key ? undefined : "opacity-0 focus-within:opacity-100 group-hover:opacity-100"
                  }
                  onRemove={() => setPendingDelete({ item, fromView: false })}
                />
              )}
            />
          )}
        </Card>
        <div className="min-h-0 overflow-auto">
          {!current ? (
            <EmptyStateCard
              title="Knowledge Base is empty"
              description="Add documents or create a markdown note to start building reusable project context."
            />
          ) : current.itemType === "meeting_notes" ? (
            <meetings.SessionView
              key={current.id}
              projectId={projectId}
              sessionId={current.id}
              isWaypointPinned={actions.isPinned(current)}
              onToggleWaypointPin={() => void actions.togglePin(current)}
              onOpenInNewTab={() => actions.openInNewTab(current)}
              onDelete={async () => {
                selectItem(items.find((other) => other.key !== current.key) ?? null);
                await actions.deleteItem(current);
              }}
            />
          ) : current.itemType === "note" ? (
            <Card className="flex flex-col gap-3">
              <div className="flex items-start justify-between gap-3">
                <div className="min-w-0">
                  <h2 className="truncate text-lg font-semibold">{current.name}</h2>
                  <p className="text-xs text-fg-muted">Markdown · Updated {relativeTime(current.updatedAt)}</p>
                  <p className="flex flex-wrap gap-2 text-xs text-accent">
                    {(Array.isArray(current.note.metadata.tags) ? current.note.metadata.tags : []).map((tag) => (
                      <span key={String(tag)}>#{String(tag)}</span>
                    ))}
                    {extractWikiLinks(current.note.content).map((title) => (
                      <span key={title}>[[{title}]]</span>
                    ))}
                  </p>
                </div>
                <div className="flex shrink-0 items-center gap-2">
                  {viewButtons(current)}
                  <Button onClick={() => void navigate({ to: knowledgeItemPath(projectId, current) })}>
                    Edit note
                  </Button>
                </div>
              </div>
              <MarkdownPreview
                value={current.note.content}
                isDarkTheme={theme === "dark"}
                imagesKey={current.note.id}
              />
            </Card>
          ) : (
            <Card className="flex flex-col gap-3">
              <div className="flex items-start justify-between gap-3">
                <div className="min-w-0">
                  <p className="text-xs uppercase text-fg-muted">Document</p>
                  <h2 className="truncate text-lg font-semibold">{current.name}</h2>
                  <p className="text-xs text-fg-muted">Added {new Date(current.updatedAt).toLocaleString()}</p>
                </div>
                <div className="flex shrink-0 items-center gap-2">
                  {viewButtons(current)}
                  <Button
                    variant="secondary"
                    onClick={() => void navigate({ to: knowledgeItemPath(projectId, current) })}
                  >
                    Open
                  </Button>
                </div>
              </div>
              <DocumentPreview key={current.id} document={current.document} anchor={anchor} />
            </Card>
          )}
        </div>
      </div>
      <ConfirmDeleteDialog
        open={pendingDelete !== null && !pendingDelete.fromView}
        title="Remove from knowledge base?"
        message={`This will permanently delete ${pendingDelete?.item.name ?? ""} from this project's knowledge base.`}
        confirmLabel="Delete"
        onCancel={() => setPendingDelete(null)}
        onConfirm={() => void confirmDelete()}
      />
      <ConfirmDeleteDialog
        open={pendingDelete !== null && pendingDelete.fromView}
        title="Delete file?"
        message={`This will permanently delete ${pendingDelete?.item.name ?? ""} from the knowledge base.`}
        confirmLabel="Delete file"
        onCancel={() => setPendingDelete(null)}
        onConfirm={() => void confirmDelete()}
      />
      <AddKnowledgeDialog
        open={adding}
        onClose={() => setAdding(false)}
        onBlankNote={() => void newNote()}
        onUpload={pickFile}
      />
    </div>
  );
}
