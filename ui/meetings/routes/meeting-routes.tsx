// The meeting-notes page of a session at
// "/projects/$projectId/knowledge/meeting-notes/$sessionId", inside its
// project's knowledge section. The route keeps the session's tab in step with
// its title and, on removal, closes the tab and returns to the knowledge base.
import { Suspense, lazy, useEffect } from "react";
import { createRoute, useNavigate, type AnyRoute } from "@tanstack/react-router";
import { Card, EmptyStateCard, RouteLoadingFallback } from "../../components";
import { useProject } from "../../data";
import { useAppStore, useKnowledgeSelectionStore } from "../../stores";
import { useMeetingSession } from "../hooks/meeting-queries";
import { meetingPath, upsertMeetingTab, useMeetingWaypointPin, useRemoveMeetingSession } from "../hooks/use-meeting-page-actions";

const Workspace = lazy(async () => ({ default: (await import("../components/meeting-notes-workspace")).MeetingNotesWorkspace }));

const projectMissing = <EmptyStateCard title="Project missing" description="The project could not be found in the local workspace database." />;

function MeetingNotesPage({ projectId, sessionId }: { projectId: string; sessionId: string }) {
  const navigate = useNavigate();
  const project = useProject(projectId);
  const session = useMeetingSession(projectId, sessionId);
  const title = session.data?.title ?? "Meeting notes";
  const pin = useMeetingWaypointPin(projectId, sessionId, title);
  const remove = useRemoveMeetingSession(projectId);
  useEffect(() => {
    const store = useAppStore.getState();
    store.setActiveProjectId(projectId);
    store.setActiveProjectSection("knowledge");
    store.setActiveView("projects");
    useKnowledgeSelectionStore.getState().setSelectedKnowledgeItem(projectId, { itemId: sessionId, itemType: "meeting_notes" });
  }, [projectId, sessionId]);
  const onDelete = async () => {
    if (!(await remove(sessionId))) return;
    useKnowledgeSelectionStore.getState().setSelectedKnowledgeItem(projectId, null);
    void navigate({ to: `/projects/${projectId}/knowledge` });
  };
  if (project.isPending && project.fetchStatus !== "idle") return <Card><p className="text-sm text-fg-muted">Loading project...</p></Card>;
  if (!project.data) return projectMissing;
  return (
    <Workspace
      projectId={projectId} sessionId={sessionId} isWaypointPinned={pin.pinned} pendingDelete={false}
      onToggleWaypointPin={() => void pin.toggle()} onDelete={onDelete}
      onSessionUpdated={(updated) => upsertMeetingTab(projectId, sessionId, updated.title)}
      onOpenInNewTab={() => {
        upsertMeetingTab(projectId, sessionId, title);
        void navigate({ to: meetingPath(projectId, sessionId) });
      }}
    />
  );
}

export function createMeetingRoutes(parent: AnyRoute) {
  const meeting = createRoute({
    getParentRoute: () => parent, path: "/projects/$projectId/knowledge/meeting-notes/$sessionId",
    component: () => {
      const { projectId, sessionId } = meeting.useParams();
      if (!sessionId.trim()) return projectMissing;
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading meeting notes…" />}>
          <MeetingNotesPage key={sessionId} projectId={projectId} sessionId={sessionId} />
        </Suspense>
      );
    },
  });
  return [meeting];
}
