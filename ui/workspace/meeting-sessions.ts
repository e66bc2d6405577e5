// A project's meeting-notes sessions as the knowledge page lists them beside its
// notes and documents: the list, creating and removing a session, and the
// session's page to show when one is selected. The meetings part implements it
// and the shell registers it at start-up; without a registration the knowledge
// page lists no sessions and offers no "Meeting" button.
import type { ComponentType } from "react";
import type { MeetingNoteSession } from "../data";

export interface MeetingSessionViewProps {
  projectId: string;
  sessionId: string;
  isWaypointPinned: boolean;
  onToggleWaypointPin: () => void;
  onOpenInNewTab: () => void;
  onDelete: () => void;
}

export interface KnowledgeMeetings {
  useSessions(projectId: string): { data?: MeetingNoteSession[]; isPending: boolean };
  useCreateSession(projectId: string): () => Promise<MeetingNoteSession>;
  // Removes the session with its stored recording.
  useDeleteSession(projectId: string): (sessionId: string) => Promise<void>;
  // The meeting-notes page in its unfocused form.
  SessionView: ComponentType<MeetingSessionViewProps>;
}

let registered: KnowledgeMeetings | null = null;

// Returns the function that takes this registration back.
export function registerKnowledgeMeetings(meetings: KnowledgeMeetings): () => void {
  registered = meetings;
  return () => {
    if (registered === meetings) registered = null;
  };
}

const noSessions = { data: [] as MeetingNoteSession[], isPending: false };
const unavailable = () => Promise.reject(new Error("Meeting notes are not available."));

// What the knowledge page works with while nothing is registered: no sessions.
export const noKnowledgeMeetings: KnowledgeMeetings = {
  useSessions: () => noSessions,
  useCreateSession: () => unavailable,
  useDeleteSession: () => unavailable,
  SessionView: () => null,
};

export function knowledgeMeetings(): KnowledgeMeetings | null {
  return registered;
}
