// A project's notes and documents as the knowledge base, the project tree, the
// tab titles and every workspace read take them, under the keys the knowledge
// base's changes refresh: a project's notes are read once for all of them.
import { useQuery } from "@tanstack/react-query";
import { DocumentRepository } from "../api/knowledge/document-repository";
import { NoteRepository } from "../api/knowledge/note-repository";
import { queryKeys } from "../api/query-keys";
import type { Document, Note } from "../types/records";

const notes = new NoteRepository();
const documents = new DocumentRepository();

export const listKnowledgeNotes = (projectId: string): Promise<Note[]> => notes.list(projectId);
export const listKnowledgeDocuments = (projectId: string): Promise<Document[]> => documents.list(projectId);

export const projectNotesQuery = (projectId: string) => ({
  queryKey: queryKeys.notes(projectId),
  queryFn: () => listKnowledgeNotes(projectId),
});

export function useKnowledgeNotes(projectId: string) {
  return useQuery(projectNotesQuery(projectId));
}

export function useKnowledgeDocuments(projectId: string) {
  return useQuery({ queryKey: queryKeys.documents(projectId), queryFn: () => listKnowledgeDocuments(projectId) });
}
