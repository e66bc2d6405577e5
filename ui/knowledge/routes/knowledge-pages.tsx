// The knowledge base's pages as the route tree shows them: the section page and
// a note or a document opened on its own. Opening one selects it in the list
// and reports that it was reviewed.
import { useEffect } from "react";
import { useNavigate } from "@tanstack/react-router";
import { Card, EmptyStateCard } from "../../components";
import { nowIso, reportAction } from "../../data";
import { errorMessageOf, showToast, useAppStore, useKnowledgeSelectionStore } from "../../shell";
import { DocumentPreview } from "../components/document-preview";
import { KnowledgeWorkspace } from "../components/knowledge-workspace";
import { NoteEditorPanel } from "../components/note-editor-panel";
import { useDeleteKnowledgeItem, useKnowledgeDocuments, useKnowledgeNotes } from "../hooks/knowledge-queries";

function useEnterKnowledge(projectId: string) {
  useEffect(() => {
    const store = useAppStore.getState();
    store.setActiveProjectId(projectId);
    store.setActiveProjectSection("knowledge");
    store.setActiveView("projects");
  }, [projectId]);
}

function useReviewed(projectId: string, itemType: "note" | "document", id: string, title: string | undefined, stamp: string | undefined) {
  const select = useKnowledgeSelectionStore((state) => state.setSelectedKnowledgeItem);
  useEffect(() => {
    if (title === undefined) return;
    select(projectId, { itemId: id, itemType });
    reportAction({
      action: "knowledge_item_reviewed", entityId: id,
      metadata: { normalizedContent: title.trim().toLowerCase(), title }, occurredAt: nowIso(), projectId,
    });
  }, [projectId, itemType, id, title, stamp, select]);
}

export function KnowledgeSectionPage({ projectId }: { projectId: string }) {
  useEnterKnowledge(projectId);
  return <KnowledgeWorkspace projectId={projectId} />;
}

export function KnowledgeNoteWorkspace({ projectId, noteId }: { projectId: string; noteId: string }) {
  useEnterKnowledge(projectId);
  const navigate = useNavigate();
  const notes = useKnowledgeNotes(projectId);
  const remove = useDeleteKnowledgeItem(projectId);
  const note = notes.data?.find((entry) => entry.id === noteId);
  useReviewed(projectId, "note", noteId, note?.title, note?.updatedAt);
  if (notes.isPending) return <Card><p className="text-sm text-fg-muted">Loading note...</p></Card>;
  if (!note) return <EmptyStateCard title="Note missing" description="The selected markdown note is no longer available in this knowledge base." />;
  const onDelete = async () => {
    if (!window.confirm(`Delete file?\nThis will permanently delete ${note.title || "Untitled note"} from the knowledge base.`)) return;
    useKnowledgeSelectionStore.getState().setSelectedKnowledgeItem(projectId, null);
    try {
      await remove.mutateAsync({ itemType: "note", id: note.id });
      void navigate({ to: `/projects/${projectId}/knowledge` });
    } catch (error) {
      showToast("Could not delete", errorMessageOf(error), "error");
    }
  };
  return <NoteEditorPanel note={note} onDelete={() => void onDelete()} />;
}

export function KnowledgeDocumentWorkspace({ projectId, documentId }: { projectId: string; documentId: string }) {
  useEnterKnowledge(projectId);
  const documents = useKnowledgeDocuments(projectId);
  const document = documents.data?.find((entry) => entry.id === documentId);
  useReviewed(projectId, "document", documentId, document?.name, document?.updatedAt);
  if (documents.isPending) return <Card><p className="text-sm text-fg-muted">Loading document...</p></Card>;
  if (!document) return <EmptyStateCard title="Document missing" description="The selected document is no longer available in this knowledge base." />;
  return (
    <div className="flex flex-col gap-3">
      <div>
        <p className="text-xs uppercase text-fg-muted">Document</p>
        <h1 className="text-xl font-semibold">{document.name}</h1>
        <p className="text-xs text-fg-muted">Added {new Date(document.updatedAt).toLocaleString()}</p>
      </div>
      <DocumentPreview document={document} focused />
    </div>
  );
}

export default KnowledgeSectionPage;
