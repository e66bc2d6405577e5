// React hooks over the framework bindings and the version store.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useSyncExternalStore } from "react";
import { frameworkService } from "./framework-service";
import { readVersionHistory, versionsChangedEvent } from "./framework-versions";
import { scqaService } from "./scqa-service";
import type { FrameworkKind, FrameworkVersionHistory } from "./planning-types";
import {
  createFrameworkMutation,
  deleteFrameworkMutation,
  frameworkTemplatesQuery,
  projectFrameworkQuery,
  projectFrameworksQuery,
  restoreVersionMutation,
  saveScqaEntryMutation,
  saveSectionMutation,
  scqaEntriesQuery,
  scqaEntryQuery,
} from "./framework-queries";

export const useFrameworkTemplates = () => useQuery(frameworkTemplatesQuery(frameworkService));
export const useProjectFrameworks = (projectId: string | null | undefined) =>
  useQuery(projectFrameworksQuery(frameworkService, projectId));
export const useProjectFramework = (projectId: string | null | undefined, instanceId: string | null | undefined) =>
  useQuery(projectFrameworkQuery(frameworkService, projectId, instanceId));
export const useScqaEntry = (projectId: string | null | undefined, instanceId: string | null | undefined) =>
  useQuery(scqaEntryQuery(scqaService, projectId, instanceId));
export const useScqaEntries = (projectId: string | null | undefined) =>
  useQuery(scqaEntriesQuery(scqaService, projectId));

export const useSaveFrameworkSection = (projectId: string, instanceId: string) =>
  useMutation(saveSectionMutation(useQueryClient(), frameworkService, projectId, instanceId));
export const useCreateFramework = (projectId: string) =>
  useMutation(createFrameworkMutation(useQueryClient(), frameworkService, projectId));
export const useDeleteFramework = (projectId: string) =>
  useMutation(deleteFrameworkMutation(useQueryClient(), frameworkService, projectId));
export const useSaveScqaEntry = (projectId: string, instanceId: string) =>
  useMutation(saveScqaEntryMutation(useQueryClient(), scqaService, projectId, instanceId));
export const useRestoreFrameworkVersion = (projectId: string) =>
  useMutation(restoreVersionMutation(useQueryClient(), frameworkService, projectId));

const emptyHistory: FrameworkVersionHistory = { activeVersionId: null, versions: [] };

// The framework's history, re-read whenever any page writes the kind's store.
// The snapshot is the stored text, so an unchanged store keeps its value.
export function useFrameworkVersionHistory(
  kind: FrameworkKind,
  instanceId: string | null | undefined,
): FrameworkVersionHistory {
  const subscribe = useCallback(
    (onChange: () => void) => {
      const name = versionsChangedEvent(kind);
      window.addEventListener(name, onChange);
      return () => window.removeEventListener(name, onChange);
    },
    [kind],
  );
  const snapshot = useSyncExternalStore(subscribe, () =>
    instanceId ? JSON.stringify(readVersionHistory(kind, instanceId)) : "",
  );
  return useMemo(() => (snapshot ? (JSON.parse(snapshot) as FrameworkVersionHistory) : emptyHistory), [snapshot]);
}
