// The knowledge base's pages as the route tree shows them: the section page and
// a note or a document opened on its own. Opening one selects it in the list
// and reports that it was reviewed.
import { useEffect, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { Button, Card, EmptyStateCard } from "../../components";
import { nowIso, reportAction } from "../../data";
import { useKnowledgeSelectionStore } from "../../stores";
import { DocumentPreview } from "../components/document-preview";
import { ConfirmDeleteDialog } from "../components/knowledge-dialogs";
import { KnowledgeItemButtons } from "../components/knowledge-item-buttons";
import { KnowledgeWorkspace } from "../components/knowledge-workspace";
import { NoteEditorPanel } from "../components/note-editor-panel";
import { useKnowledgeItemActions } from "../hooks/knowledge-item-actions";
import { useKnowledgeDocuments, useKnowledgeNotes } from "../hooks/knowledge-queries";
import { noteDisplayName } from "../services/note-text";

function useReviewed(
  projectId: string,
  itemType: "note" | "document",
  id: string,
  title: string | undefined,
  stamp: string | undefined,
) {
  const select = useKnowledgeSelectionStore((state) => state.setSelectedKnowledgeItem);
  useEffect(() => {
    if (title === undefined) return;
    select(projectId, { itemId: id, itemType });
    reportAction({
      action: "knowledge_item_reviewed",
      entityId: id,
      metadata: { normalizedContent: title.trim().toLowerCase(), title },
      occurredAt: nowIso(),
      projectId,
    });
  }, [projectId, itemType, id, title, stamp, select]);
}

// The item's buttons and the "Delete file?" dialog of a focused view. Deleting
// clears the selection, deletes the item and goes back to the section page.
function useFocusedItemActions(projectId: string, item: { id: string; itemType: "note" | "document"; name: string }) {
  const navigate = useNavigate();
  const actions = useKnowledgeItemActions(projectId);
  const [confirming, setConfirming] = useState(false);
  const remove = async () => {
    setConfirming(false);
    useKnowledgeSelectionStore.getState().setSelectedKnowledgeItem(projectId, null);
    if (await actions.deleteItem(item)) void navigate({ to: `/projects/${projectId}/knowledge` });
  };
  const buttons = <KnowledgeItemButtons item={item} actions={actions} />;
  const dialog = (
    <ConfirmDeleteDialog
      open={confirming}
      title="Delete file?"
      message={`This will permanently delete ${item.name} from the knowledge base.`}
      confirmLabel="Delete file"
      busy={actions.deleting}
      onCancel={() => setConfirming(false)}
      onConfirm={() => void remove()}
    />
  );
  return { buttons, dialog, askDelete: () => setConfirming(true) };
}

export function KnowledgeSectionPage({ projectId }: { projectId: string }) {
  return <KnowledgeWorkspace projectId={projectId} />;
}

function FocusedNote({
  projectId,
  note,
}: {
  projectId: string;
  note: NonNullable<ReturnType<typeof useKnowledgeNotes>["data"]>[number];
}) {
  const focused = useFocusedItemActions(projectId, {
    id: note.id,
    itemType: "note",
    name: noteDisplayName(note.title),
  });
  return (
    <>
      <NoteEditorPanel note={note} actions={focused.buttons} onDelete={focused.askDelete} />
      {focused.dialog}
    </>
  );
}

export function KnowledgeNoteWorkspace({ projectId, noteId }: { projectId: string; noteId: string }) {
  const notes = useKnowledgeNotes(projectId);
  const note = notes.data?.find((entry) => entry.id === noteId);
  useReviewed(projectId, "note", noteId, note?.title, note?.updatedAt);
  if (notes.isPending)
    return (
      <Card>
        <p className="text-sm text-fg-muted">Loading note...</p>
      </Card>
    );
  if (!note)
    return (
      <EmptyStateCard
        title="Note missing"
        description="The selected markdown note is no longer available in this knowledge base."
      />
    );
  return <FocusedNote projectId={projectId} note={note} />;
}

function FocusedDocument({
  projectId,
  document,
}: {
  projectId: string;
  document: NonNullable<ReturnType<typeof useKnowledgeDocuments>["data"]>[number];
}) {
  const focused = useFocusedItemActions(projectId, { id: document.id, itemType: "document", name: document.name });
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="text-xs uppercase text-fg-muted">Document</p>
          <h1 className="truncate text-xl font-semibold">{document.name}</h1>
          <p className="text-xs text-fg-muted">Added {new Date(document.updatedAt).toLocaleString()}</p>
        </div>
        <div className="flex shrink-0 items-center gap-2">
          {focused.buttons}
          <Button variant="secondary" onClick={focused.askDelete}>
            Remove file
          </Button>
        </div>
      </div>
      <DocumentPreview document={document} focused />
      {focused.dialog}
    </div>
  );
}

export function KnowledgeDocumentWorkspace({ projectId, documentId }: { projectId: string; documentId: string }) {
  const documents = useKnowledgeDocuments(projectId);
  const document = documents.data?.find((entry) => entry.id === documentId);
  useReviewed(projectId, "document", documentId, document?.name, document?.updatedAt);
  if (documents.isPending)
    return (
      <Card>
        <p className="text-sm text-fg-muted">Loading document...</p>
      </Card>
    );
  if (!document)
    return (
      <EmptyStateCard
        title="Document missing"
        description="The selected document is no longer available in this knowledge base."
      />
    );
  return <FocusedDocument projectId={projectId} document={document} />;
}

export default KnowledgeSectionPage;
