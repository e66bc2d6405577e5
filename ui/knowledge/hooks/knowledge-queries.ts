// The knowledge base's reads and changes through the shared query cache. Each
// change refreshes what it alters by key prefix: the project's notes or
// documents, its workspace view and its searches.
import { keepPreviousData, useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import {
  momentumKeyPrefixes,
  queryKeyPrefixes,
  queryKeys,
  useKnowledgeDocuments,
  useKnowledgeNotes,
  type Document,
  type Note,
} from "../../data";
import { recordHistoryEvent } from "../../stores";
import {
  knowledgeService,
  type CreateKnowledgeNoteInput,
  type KnowledgeNotePatch,
} from "../services/knowledge-service";
import { clearNoteDraft } from "../stores/note-draft";

// History events carry the item's own times, so History shows one entry for
// a change it also derives from the stored note.
function recordNoteEvent(note: Note, action: "created" | "updated"): void {
  recordHistoryEvent({
    action,
    entityType: "note",
    entityId: note.id,
    projectId: note.projectId ?? undefined,
    timestamp: action === "created" ? note.createdAt : note.updatedAt,
    title: note.title || "Untitled note",
  });
}

export { useKnowledgeDocuments, useKnowledgeNotes };
export const knowledgeSearchPrefix = (projectId: string) => [...queryKeyPrefixes.knowledgeSearch, projectId] as const;

export function useKnowledgeSearch(projectId: string, query: string) {
  const trimmed = query.trim();
  return useQuery({
    queryKey: queryKeys.knowledgeSearch(projectId, trimmed),
    queryFn: () => knowledgeService.search(projectId, trimmed),
    enabled: trimmed.length > 1,
    staleTime: 10_000,
    // The last results stay in view while the next query runs.
    placeholderData: keepPreviousData,
  });
}

function refresh(client: QueryClient, projectId: string, what: "notes" | "documents", progression: boolean) {
  void client.invalidateQueries({
    queryKey: what === "notes" ? queryKeys.notes(projectId) : queryKeys.documents(projectId),
  });
  void client.invalidateQueries({ queryKey: queryKeys.projectWorkspace(projectId) });
  void client.invalidateQueries({ queryKey: knowledgeSearchPrefix(projectId) });
  if (progression) {
    for (const queryKey of momentumKeyPrefixes) void client.invalidateQueries({ queryKey });
  }
}

export function useCreateKnowledgeNote(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (input: Omit<CreateKnowledgeNoteInput, "projectId">) =>
      knowledgeService.createNote({ ...input, projectId }),
    onSuccess: (note: Note) => {
      recordNoteEvent(note, "created");
      refresh(client, projectId, "notes", true);
    },
  });
}

export function useUpdateKnowledgeNote(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ noteId, patch }: { noteId: string; patch: KnowledgeNotePatch }) =>
      knowledgeService.updateNote(noteId, patch),
    onSuccess: (note: Note) => {
      recordNoteEvent(note, "updated");
      client.setQueryData<Note[]>(queryKeys.notes(projectId), (notes) =>
        notes?.map((entry) => (entry.id === note.id ? note : entry)),
      );
      refresh(client, projectId, "notes", false);
    },
  });
}

export function useUploadKnowledgeDocument(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (file: File) => knowledgeService.uploadDocument(projectId, file),
    onSuccess: (document: Document) => {
      recordHistoryEvent({
        action: "created",
        entityType: "document",
        entityId: document.id,
        projectId,
        timestamp: document.createdAt,
        title: document.name,
      });
      refresh(client, projectId, "documents", true);
    },
  });
}

export function useDeleteKnowledgeItem(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async ({ itemType, id }: { itemType: "note" | "document"; id: string }) => {
      if (itemType === "note") {
        await knowledgeService.deleteNote(id);
        clearNoteDraft(id);
      } else await knowledgeService.deleteDocument(id);
      return itemType;
    },
    onSuccess: (itemType) => refresh(client, projectId, itemType === "note" ? "notes" : "documents", false),
  });
}
