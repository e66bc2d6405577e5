// The knowledge base's routes under a project. Its pages load when first
// shown: they bring the PDF, Word and Markdown libraries, which the rest of
// the app never needs, so this file imports them only lazily.
import { Suspense, lazy } from "react";
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../components";
import { projectRouteGuard } from "../../routing";

const pages = () => import("./knowledge-pages");
const Section = lazy(async () => ({ default: (await pages()).KnowledgeSectionPage }));
const Note = lazy(async () => ({ default: (await pages()).KnowledgeNoteWorkspace }));
const Document = lazy(async () => ({ default: (await pages()).KnowledgeDocumentWorkspace }));

export function createKnowledgeRoutes(parent: AnyRoute) {
  const section = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/knowledge",
    ...projectRouteGuard,
    component: () => (
      <Suspense fallback={<RouteLoadingFallback message="Loading knowledge base..." />}>
        <Section projectId={section.useParams().projectId} />
      </Suspense>
    ),
  });
  const note = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/knowledge/note/$noteId",
    ...projectRouteGuard,
    component: () => {
      const { projectId, noteId } = note.useParams();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading note..." />}>
          <Note key={noteId} projectId={projectId} noteId={noteId} />
        </Suspense>
      );
    },
  });
  const document = createRoute({
    getParentRoute: () => parent,
    path: "/projects/$projectId/knowledge/document/$documentId",
    ...projectRouteGuard,
    component: () => {
      const { projectId, documentId } = document.useParams();
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading document..." />}>
          <Document key={documentId} projectId={projectId} documentId={documentId} />
        </Suspense>
      );
    },
  });
  return [section, note, document];
}
