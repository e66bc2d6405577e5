// The meeting-notes page of one session: its header (title, last change, the
// Waypoints pin, a tab of its own, removal) and, when focused, the steps from
// Capture to Actions. Unfocused (inside the knowledge page) it shows the header
// and the notes read-only.
import { useEffect, useState } from "react";
import { ExternalLink, Pin, PinOff, Trash2 } from "lucide-react";
import { Button, Card, EmptyStateCard, errorMessageOf, relativeTime, showToast } from "../../components";
import type { MeetingNoteSession } from "../../data";
import { useMeetingSession, useMeetingTranscript, useRenameMeetingSession } from "../hooks/meeting-queries";
import { CaptureStep } from "./capture-step";
import { DeleteMeetingDialog } from "./meeting-dialogs";
import { MeetingNotesPreview } from "./meeting-notes-preview";
import { MeetingSteps } from "./meeting-steps";

export interface MeetingNotesWorkspaceProps {
  projectId: string;
  sessionId: string;
  focused?: boolean;
  isWaypointPinned: boolean;
  pendingDelete?: boolean;
  onDelete: () => void | Promise<void>;
  onOpenInNewTab: () => void;
  onToggleWaypointPin: () => void;
  onSessionUpdated?: (session: MeetingNoteSession) => void;
}

function TitleInput({
  projectId,
  session,
  onSessionUpdated,
}: {
  projectId: string;
  session: MeetingNoteSession;
  onSessionUpdated?: (session: MeetingNoteSession) => void;
}) {
  const rename = useRenameMeetingSession(projectId);
  const [draft, setDraft] = useState(session.title);
  useEffect(() => setDraft(session.title), [session.title]);
  const save = async () => {
    const trimmed = draft.trim();
    if (!trimmed || trimmed === session.title) {
      setDraft(session.title);
      return;
    }
    try {
      const stored = await rename.mutateAsync({ id: session.id, title: trimmed });
      if (stored) {
        setDraft(stored.title);
        onSessionUpdated?.(stored);
      }
    } catch (error) {
      setDraft(session.title);
      showToast("Could not rename meeting notes", errorMessageOf(error), "error");
    }
  };
  return (
    <input
      aria-label="Meeting notes title"
      value={draft}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={() => void save()}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
      }}
      className="min-w-0 flex-1 rounded-md border border-transparent bg-transparent px-1 text-xl font-semibold hover:border-line focus:border-line"
    />
  );
}

export function MeetingNotesWorkspace(props: MeetingNotesWorkspaceProps) {
  const { projectId, sessionId, focused = true, isWaypointPinned } = props;
  const session = useMeetingSession(projectId, sessionId);
  const transcript = useMeetingTranscript(projectId, sessionId);
  const [confirming, setConfirming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [captureBusy, setCaptureBusy] = useState(false);
  if (session.isPending)
    return (
      <Card>
        <p className="text-sm text-fg-muted">Loading meeting notes...</p>
      </Card>
    );
  if (!session.data)
    return (
      <EmptyStateCard title="Meeting notes not found" description="This meeting notes entry may have been removed." />
    );
  const current = session.data;
  const title = current.title.trim() || "Meeting notes";
  const remove = async () => {
    setDeleting(true);
    try {
      await props.onDelete();
    } finally {
      setDeleting(false);
      setConfirming(false);
    }
  };
  return (
    <div className="flex flex-col gap-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-[18rem] flex-1">
          <div className="flex min-w-0 items-center gap-2 text-xl font-semibold">
            <span className="shrink-0 text-fg-muted">Knowledge Base</span>
            <span className="shrink-0 text-fg-muted">/</span>
            {focused ? (
              <TitleInput projectId={projectId} session={current} onSessionUpdated={props.onSessionUpdated} />
            ) : (
              <h2 className="min-w-0 truncate">{title}</h2>
            )}
          </div>
          <p className="text-xs text-fg-muted">Updated {relativeTime(current.updatedAt)}</p>
        </div>
        <div className="flex shrink-0 items-center gap-2">
          <Button variant="ghost" onClick={props.onToggleWaypointPin} aria-pressed={isWaypointPinned}>
            {isWaypointPinned ? (
              <>
                <PinOff size={14} />
                Remove from Waypoints
              </>
            ) : (
              <>
                <Pin size={14} />
                Add to Waypoints
              </>
            )}
          </Button>
          <Button variant="ghost" onClick={props.onOpenInNewTab}>
            <ExternalLink size={14} />
            Open in new tab
          </Button>
          <Button variant="secondary" onClick={() => setConfirming(true)} disabled={props.pendingDelete || deleting}>
            <Trash2 size={14} />
            Remove meeting notes
          </Button>
        </div>
      </header>
      {focused ? (
        <MeetingSteps
          projectId={projectId}
          sessionId={sessionId}
          sessionTitle={current.title}
          transcript={transcript.data}
          captureBusy={captureBusy}
          capture={
            <CaptureStep
              projectId={projectId}
              sessionId={sessionId}
              sessionTitle={current.title}
              transcript={transcript.data}
              onBusyChange={setCaptureBusy}
            />
          }
        />
      ) : (
        <MeetingNotesPreview transcript={transcript.data} />
      )}
      <DeleteMeetingDialog
        open={confirming}
        title={title}
        busy={deleting}
        onCancel={() => setConfirming(false)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
