// The knowledge base's pages, loaded when first shown: they bring the PDF,
// Word and Markdown libraries, which the rest of the app never needs.
import { Suspense, lazy } from "react";
import { RouteLoadingFallback } from "./route-fallbacks";

const pages = () => import("../../knowledge/routes/knowledge-pages");
const Section = lazy(async () => ({ default: (await pages()).KnowledgeSectionPage }));
const Note = lazy(async () => ({ default: (await pages()).KnowledgeNoteWorkspace }));
const Document = lazy(async () => ({ default: (await pages()).KnowledgeDocumentWorkspace }));

export function KnowledgeSectionRoute({ projectId }: { projectId: string }) {
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading knowledge base..." />}>
      <Section projectId={projectId} />
    </Suspense>
  );
}

export function KnowledgeNoteRoute({ projectId, noteId }: { projectId: string; noteId: string }) {
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading note..." />}>
      <Note projectId={projectId} noteId={noteId} />
    </Suspense>
  );
}

export function KnowledgeDocumentRoute({ projectId, documentId }: { projectId: string; documentId: string }) {
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading document..." />}>
      <Document projectId={projectId} documentId={documentId} />
    </Suspense>
  );
}
