// What the user can do with one knowledge item besides selecting it: open it in
// an editor tab of its own, pin or unpin it in the Waypoints, and delete it
// (its editor tab goes with it). A meeting session opens as its meeting-notes page.
import { useCallback, useMemo } from "react";
import { useNavigate } from "@tanstack/react-router";
import { useQueryClient } from "@tanstack/react-query";
import {
  queryKeys,
  settingsService,
  useNavigationPaneSettings,
  waypointPinKey,
  type WaypointPin,
  toggleWaypointPin,
  withFolderParents,
} from "../../data";
import { useAppStore } from "../../stores";
import { errorMessageOf, showToast } from "../../components";
import type { KnowledgeItem } from "../services/knowledge-items";
import { knowledgeMeetings, noKnowledgeMeetings } from "../../workspace/meeting-sessions";
import { useDeleteKnowledgeItem } from "./knowledge-queries";

type ItemRef = Pick<KnowledgeItem, "id" | "itemType" | "name">;

const routeSegment = { note: "note", document: "document", meeting_notes: "meeting-notes" } as const;

export function knowledgeItemPath(projectId: string, item: Pick<ItemRef, "id" | "itemType">): string {
  return `/projects/${projectId}/knowledge/${routeSegment[item.itemType]}/${item.id}`;
}

export function knowledgeItemTabId(projectId: string, item: Pick<ItemRef, "id" | "itemType">): string {
  return `project:${projectId}:knowledge:${routeSegment[item.itemType]}:${item.id}`;
}

export function knowledgeItemPin(projectId: string, item: ItemRef): WaypointPin {
  if (item.itemType === "meeting_notes")
    return { kind: "knowledge-meeting-notes", projectId, sessionId: item.id, label: item.name };
  return item.itemType === "note"
    ? { kind: "knowledge-note", projectId, noteId: item.id, label: item.name }
    : { kind: "knowledge-document", projectId, documentId: item.id, label: item.name };
}

export function useKnowledgeItemActions(projectId: string) {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const navigation = useNavigationPaneSettings();
  const remove = useDeleteKnowledgeItem(projectId);
  // A meeting session goes with its stored recording, through the meetings part.
  const deleteSession = (knowledgeMeetings() ?? noKnowledgeMeetings).useDeleteSession(projectId);
  const pins = navigation.data?.waypointPins;
  const pinnedKeys = useMemo(() => new Set((pins ?? []).map(waypointPinKey)), [pins]);

  const isPinned = useCallback(
    (item: ItemRef) => pinnedKeys.has(waypointPinKey(knowledgeItemPin(projectId, item))),
    [pinnedKeys, projectId],
  );

  const openInNewTab = useCallback(
    (item: ItemRef) => {
      const path = knowledgeItemPath(projectId, item);
      useAppStore.getState().upsertEditorTab({
        id: knowledgeItemTabId(projectId, item),
        type: "project",
        title: item.name,
        path,
        projectId,
        section: "knowledge",
      });
      void navigate({ to: path });
    },
    [navigate, projectId],
  );

  // The stored settings are read afresh for each change, so two quick toggles
  // do not undo each other through a stale cached copy.
  const togglePin = useCallback(
    async (item: ItemRef) => {
      const pin = knowledgeItemPin(projectId, item);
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
    },
    [projectId, queryClient],
  );

  const deleteItem = useCallback(
    async (item: Pick<ItemRef, "id" | "itemType">): Promise<boolean> => {
      try {
        if (item.itemType === "meeting_notes") await deleteSession(item.id);
        else await remove.mutateAsync({ itemType: item.itemType, id: item.id });
        useAppStore.getState().removeEditorTab(knowledgeItemTabId(projectId, item));
        return true;
      } catch (error) {
        showToast("Could not delete", errorMessageOf(error), "error");
        return false;
      }
    },
    [remove, deleteSession, projectId],
  );

  return { isPinned, openInNewTab, togglePin, deleteItem, deleting: remove.isPending };
}
