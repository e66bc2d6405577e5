// The meeting sessions as this part hands them to the knowledge page (through
// the shell's registration): the cached list, create and remove, and the page
// in its unfocused form, loaded when first shown.
import { Suspense, lazy } from "react";
import type { KnowledgeMeetings, MeetingSessionViewProps } from "../workspace/meeting-sessions";
import { useCreateMeetingSession, useDeleteMeetingSession, useMeetingSessions } from "./hooks/meeting-queries";

const Workspace = lazy(async () => ({
  default: (await import("./components/meeting-notes-workspace")).MeetingNotesWorkspace,
}));

function SessionView(props: MeetingSessionViewProps) {
  return (
    <Suspense fallback={<p className="text-sm text-fg-muted">Loading meeting notes…</p>}>
      <Workspace {...props} focused={false} />
    </Suspense>
  );
}

export const knowledgeMeetings: KnowledgeMeetings = {
  useSessions: useMeetingSessions,
  useCreateSession(projectId) {
    const create = useCreateMeetingSession(projectId);
    return () => create.mutateAsync(undefined);
  },
  useDeleteSession(projectId) {
    const remove = useDeleteMeetingSession(projectId);
    return (sessionId) => remove.mutateAsync(sessionId);
  },
  SessionView,
};
