// Cached reads and writes of meeting sessions and transcripts. Keys end in
// "empty" while an id is missing, and nothing is fetched then.
import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { isDesktopShell } from "../../bridge";
import { queryKeys, type MeetingNoteSession, type MeetingNoteTranscriptPatch } from "../../data";
import { meetingNotesService } from "../services/meeting-notes-service";

const sessionsKey = (projectId: string | undefined) => queryKeys.meetingNoteSessions(projectId || "empty");
const sessionKey = (projectId: string | undefined, id: string | undefined) =>
  queryKeys.meetingNoteSession(projectId || "empty", id || "empty");
const transcriptKey = (projectId: string | undefined, id: string | undefined) =>
  queryKeys.meetingNoteTranscript(projectId || "empty", id || "empty");

export function useMeetingSessions(projectId: string | undefined) {
  return useQuery({
    queryKey: sessionsKey(projectId),
    queryFn: () => meetingNotesService.listSessions(projectId ?? ""),
    enabled: isDesktopShell() && Boolean(projectId),
  });
}

export function useMeetingSession(projectId: string | undefined, id: string | undefined) {
  return useQuery({
    queryKey: sessionKey(projectId, id),
    queryFn: () => meetingNotesService.getSession(projectId ?? "", id ?? ""),
    enabled: isDesktopShell() && Boolean(projectId && id),
  });
}

export function useMeetingTranscript(projectId: string | undefined, id: string | undefined) {
  return useQuery({
    queryKey: transcriptKey(projectId, id),
    queryFn: () => meetingNotesService.getTranscript(projectId ?? "", id ?? ""),
    enabled: isDesktopShell() && Boolean(projectId && id),
  });
}

function invalidateSession(client: QueryClient, projectId: string, id: string, withTranscript = false) {
  void client.invalidateQueries({ queryKey: sessionsKey(projectId) });
  void client.invalidateQueries({ queryKey: sessionKey(projectId, id) });
  if (withTranscript) void client.invalidateQueries({ queryKey: transcriptKey(projectId, id) });
}

export function useCreateMeetingSession(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (title?: string) => meetingNotesService.createSession(projectId, title),
    onSuccess: (session) => invalidateSession(client, projectId, session.id),
  });
}

export function useRenameMeetingSession(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ id, title }: { id: string; title: string }) =>
      meetingNotesService.renameSession(projectId, id, title),
    onSuccess: (session: MeetingNoteSession | null, { id }) => {
      invalidateSession(client, projectId, id);
      if (session) client.setQueryData(sessionKey(projectId, id), session);
    },
  });
}

export function useDeleteMeetingSession(projectId: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => meetingNotesService.deleteSession(projectId, id),
    onSuccess: (_result, id) => invalidateSession(client, projectId, id, true),
  });
}

// Writes a session's transcript and puts the stored row in the cache at once.
export function useTranscriptWriter(projectId: string, id: string) {
  const client = useQueryClient();
  return useCallback(
    async (patch: MeetingNoteTranscriptPatch) => {
      const stored = await meetingNotesService.upsertTranscript(projectId, id, patch);
      client.setQueryData(transcriptKey(projectId, id), stored);
      invalidateSession(client, projectId, id);
      return stored;
    },
    [client, projectId, id],
  );
}
