// The meeting-notes page of a session at
// "/projects/$projectId/knowledge/meeting-notes/$sessionId", inside its
// project's knowledge section. The route keeps the session's tab in step with
// its title and, on removal, closes the tab and returns to the knowledge base.
import { Suspense, lazy, useEffect } from "react";
import { createRoute, useNavigate, type AnyRoute } from "@tanstack/react-router";
import { RouteLoadingFallback } from "../../components";
import { ProjectMissing, projectRouteGuard } from "../../routing";
import { useKnowledgeSelectionStore } from "../../stores";
import { useMeetingSession } from "../hooks/meeting-queries";
import {
  meetingPath,
  upsertMeetingTab,
  useMeetingWaypointPin,
  useRemoveMeetingSession,
} from "../hooks/use-meeting-page-actions";

const Workspace = lazy(async () => ({
  default: (await import("../components/meeting-notes-workspace")).MeetingNotesWorkspace,
}));

function MeetingNotesPage({ projectId, sessionId }: { projectId: string; sessionId: string }) {
  const navigate = useNavigate();
  const session = useMeetingSession(projectId, sessionId);
  const title = session.data?.title ?? "Meeting notes";
  const pin = useMeetingWaypointPin(projectId, sessionId, title);
  const remove = useRemoveMeetingSession(projectId);
  useEffect(() => {
    useKnowledgeSelectionStore
      .getState()
      .setSelectedKnowledgeItem(projectId, { itemId: sessionId, itemType: "meeting_notes" });
  }, [projectId, sessionId]);
  const onDelete = async () => {
    if (!(await remove(sessionId))) return;
    useKnowledgeSelectionStore.getState().setSelectedKnowledgeItem(projectId, null);
    void navigate({ to: `/projects/${projectId}/knowledge` });
  };
  return (
    <Workspace
      projectId={projectId}
      sessionId={sessionId}
      isWaypointPinned={pin.pinned}
      pendingDelete={false}
      onToggleWaypointPin={() => void pin.toggle()}
      onDelete={onDelete}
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
    getParentRoute: () => parent,
    path: "/projects/$projectId/knowledge/meeting-notes/$sessionId",
    ...projectRouteGuard,
    component: () => {
      const { projectId, sessionId } = meeting.useParams();
      if (!sessionId.trim()) return <ProjectMissing />;
      return (
        <Suspense fallback={<RouteLoadingFallback message="Loading meeting notes…" />}>
          <MeetingNotesPage key={sessionId} projectId={projectId} sessionId={sessionId} />
        </Suspense>
      );
    },
  });
  return [meeting];
}
