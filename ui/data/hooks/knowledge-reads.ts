// A project's notes and documents as the knowledge base and the project page
// both read them, under the keys the knowledge base's changes refresh.
import { useQuery } from "@tanstack/react-query";
import { DocumentRepository } from "../api/knowledge/document-repository";
import { NoteRepository } from "../api/knowledge/note-repository";
import { queryKeys } from "../api/query-keys";
import type { Document, Note } from "../types/records";

const notes = new NoteRepository();
const documents = new DocumentRepository();

export const knowledgeNotesKey = (projectId: string) => [...queryKeys.notes(projectId), "knowledge"] as const;

export const listKnowledgeNotes = (projectId: string): Promise<Note[]> => notes.list(projectId);
export const listKnowledgeDocuments = (projectId: string): Promise<Document[]> => documents.list(projectId);

export function useKnowledgeNotes(projectId: string) {
  return useQuery({ queryKey: knowledgeNotesKey(projectId), queryFn: () => listKnowledgeNotes(projectId) });
}

export function useKnowledgeDocuments(projectId: string) {
  return useQuery({ queryKey: queryKeys.documents(projectId), queryFn: () => listKnowledgeDocuments(projectId) });
}
