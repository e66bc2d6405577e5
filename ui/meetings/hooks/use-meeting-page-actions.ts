// What a meeting session's page does around it: its editor tab, its Waypoints
// pin, and removing it (with its recording) while closing its tab.
import { useCallback } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { errorMessageOf, showToast } from "../../components";
import {
  queryKeys,
  settingsService,
  toggleWaypointPin,
  useNavigationPaneSettings,
  waypointPinKey,
  withFolderParents,
  type MeetingNoteSession,
  type WaypointPin,
} from "../../data";
import { useAppStore, useKnowledgeSelectionStore } from "../../stores";
import { useDeleteMeetingSession } from "./meeting-queries";

export const meetingPath = (projectId: string, sessionId: string) =>
  `/projects/${projectId}/knowledge/meeting-notes/${sessionId}`;
export const meetingTabId = (projectId: string, sessionId: string) =>
  `project:${projectId}:knowledge:meeting-notes:${sessionId}`;

export function upsertMeetingTab(projectId: string, sessionId: string, title: string) {
  useAppStore.getState().upsertEditorTab({
    id: meetingTabId(projectId, sessionId),
    type: "project",
    title,
    path: meetingPath(projectId, sessionId),
    projectId,
    section: "knowledge",
  });
}

export function useMeetingWaypointPin(projectId: string, sessionId: string, label: string) {
  const queryClient = useQueryClient();
  const navigation = useNavigationPaneSettings();
  const pin: WaypointPin = { kind: "knowledge-meeting-notes", projectId, sessionId, label };
  const pinned = (navigation.data?.waypointPins ?? []).some((stored) => waypointPinKey(stored) === waypointPinKey(pin));
  // Read afresh for each change, so two quick toggles never undo each other.
  const toggle = async () => {
    try {
      const current = await settingsService.getNavigationPaneSettings();
      const on = !current.waypointPins.some((stored) => waypointPinKey(stored) === waypointPinKey(pin));
      const changed = toggleWaypointPin(current, pin, on);
      const saved = await settingsService.updateNavigationPaneSettings({
        ...changed,
        waypointFolders: withFolderParents(current.waypointFolders, changed.waypointLayout),
      });
      queryClient.setQueryData(queryKeys.navigationPaneSettings, saved);
      if (on) showToast("Added to Waypoints", "Added to your Waypoints list.", "success");
      else showToast("Removed from Waypoints", "Removed from your Waypoints list.", "success");
    } catch (error) {
      showToast("Could not update Waypoints", errorMessageOf(error), "error");
    }
  };
  return { pinned, toggle };
}

// Deletes the session and closes its tab; answers whether it went.
export function useRemoveMeetingSession(projectId: string) {
  const remove = useDeleteMeetingSession(projectId);
  return useCallback(
    async (sessionId: string) => {
      try {
        await remove.mutateAsync(sessionId);
        useAppStore.getState().removeEditorTab(meetingTabId(projectId, sessionId));
        return true;
      } catch (error) {
        showToast("Could not delete meeting notes", errorMessageOf(error), "error");
        return false;
      }
    },
    [remove, projectId],
  );
}

export type { MeetingNoteSession };
