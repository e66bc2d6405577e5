// The query-cache bindings of the framework pages, kept apart from React so they
// can be exercised with a bare QueryClient. A query without its project or
// framework is disabled. Writes refresh the framework reads by key and the
// momentum reads, which the edits feed.
import type { MutationOptions, QueryClient, QueryKey, UseQueryOptions } from "@tanstack/react-query";
import {
  momentumKeyPrefixes,
  queryKeys,
  type FrameworkSection,
  type FrameworkTemplate,
  type ScqaEntry,
  type UpdateScqaEntryInput,
} from "../../data";
import type { FrameworkService } from "./framework-service";
import type { ScqaService } from "./scqa-service";
import type { ProjectFramework } from "./planning-types";

export const scqaSnapshotKey = (projectId: string) => [...queryKeys.scqaEntries(projectId), "snapshot"] as const;
const momentumKeys: readonly QueryKey[] = momentumKeyPrefixes;

async function invalidateAll(queryClient: QueryClient, keys: readonly QueryKey[]): Promise<void> {
  await Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

export function frameworkTemplatesQuery(service: FrameworkService): UseQueryOptions<FrameworkTemplate[]> {
  return { queryKey: queryKeys.frameworkTemplates, queryFn: () => service.listTemplates() };
}

export function projectFrameworksQuery(
  service: FrameworkService,
  projectId: string | null | undefined,
): UseQueryOptions<ProjectFramework[]> {
  return {
    queryKey: queryKeys.frameworkInstances(projectId ?? ""),
    queryFn: () => (projectId ? service.listProjectFrameworks(projectId) : Promise.resolve([])),
    enabled: Boolean(projectId),
  };
}

export function projectFrameworkQuery(
  service: FrameworkService,
  projectId: string | null | undefined,
  instanceId: string | null | undefined,
): UseQueryOptions<ProjectFramework | null> {
  return {
    queryKey: queryKeys.frameworkInstance(projectId ?? "", instanceId ?? ""),
    queryFn: () =>
      projectId && instanceId ? service.getProjectFramework(projectId, instanceId) : Promise.resolve(null),
    enabled: Boolean(projectId && instanceId),
  };
}

// Reading creates a missing entry.
export function scqaEntryQuery(
  service: ScqaService,
  projectId: string | null | undefined,
  instanceId: string | null | undefined,
): UseQueryOptions<ScqaEntry | null> {
  return {
    queryKey: queryKeys.scqaEntry(instanceId ?? ""),
    queryFn: () =>
      projectId && instanceId ? service.ensureFrameworkEntry(projectId, instanceId) : Promise.resolve(null),
    enabled: Boolean(projectId && instanceId),
  };
}

export function scqaEntriesQuery(
  service: ScqaService,
  projectId: string | null | undefined,
): UseQueryOptions<ScqaEntry[]> {
  return {
    queryKey: scqaSnapshotKey(projectId ?? ""),
    queryFn: () => (projectId ? service.listProjectEntries(projectId) : Promise.resolve([])),
    enabled: Boolean(projectId),
  };
}

export interface SaveSectionVariables {
  sectionId: string;
  content: string;
}

export function saveSectionMutation(
  queryClient: QueryClient,
  service: FrameworkService,
  projectId: string,
  instanceId: string,
): MutationOptions<FrameworkSection, unknown, SaveSectionVariables> {
  return {
    mutationFn: ({ sectionId, content }) => service.updateSection(sectionId, content),
    onSuccess: () =>
      invalidateAll(queryClient, [
        queryKeys.frameworkInstance(projectId, instanceId),
        queryKeys.frameworkInstances(projectId),
        ...momentumKeys,
      ]),
  };
}

export interface CreateFrameworkVariables {
  templateId: string;
  title?: string | null;
}

export function createFrameworkMutation(
  queryClient: QueryClient,
  service: FrameworkService,
  projectId: string,
): MutationOptions<ProjectFramework, unknown, CreateFrameworkVariables> {
  return {
    mutationFn: ({ templateId, title }) => service.createProjectFramework({ projectId, templateId, title }),
    onSuccess: (framework) =>
      invalidateAll(queryClient, [
        queryKeys.frameworkInstances(projectId),
        queryKeys.frameworkInstance(projectId, framework.instance.id),
        scqaSnapshotKey(projectId),
        ...momentumKeys,
      ]),
  };
}

export function deleteFrameworkMutation(
  queryClient: QueryClient,
  service: FrameworkService,
  projectId: string,
): MutationOptions<void, unknown, string> {
  return {
    mutationFn: (instanceId) => service.deleteInstance(instanceId),
    onSuccess: () =>
      invalidateAll(queryClient, [
        queryKeys.frameworkInstances(projectId),
        scqaSnapshotKey(projectId),
        ...momentumKeys,
      ]),
  };
}

export interface SaveScqaEntryVariables {
  entryId: string;
  input: UpdateScqaEntryInput;
}

// The answered entry goes straight into the cache; nothing is refetched.
export function saveScqaEntryMutation(
  queryClient: QueryClient,
  service: ScqaService,
  projectId: string,
  instanceId: string,
): MutationOptions<ScqaEntry, unknown, SaveScqaEntryVariables> {
  return {
    mutationFn: ({ entryId, input }) => service.updateEntry(entryId, input),
    onSuccess: (entry) => {
      queryClient.setQueryData<ScqaEntry | null>(queryKeys.scqaEntry(instanceId), entry);
      queryClient.setQueryData<ScqaEntry[]>(scqaSnapshotKey(projectId), (entries) =>
        entries?.map((candidate) => (candidate.id === entry.id ? entry : candidate)),
      );
    },
  };
}

export interface RestoreVersionVariables {
  framework: ProjectFramework;
  versionId: string;
}

export function restoreVersionMutation(
  queryClient: QueryClient,
  service: FrameworkService,
  projectId: string,
): MutationOptions<ProjectFramework, unknown, RestoreVersionVariables> {
  return {
    mutationFn: ({ framework, versionId }) => service.restoreVersion(framework, versionId),
    onSuccess: (framework) =>
      invalidateAll(queryClient, [
        queryKeys.frameworkInstance(projectId, framework.instance.id),
        queryKeys.frameworkInstances(projectId),
        queryKeys.scqaEntry(framework.instance.id),
        scqaSnapshotKey(projectId),
        ...momentumKeys,
      ]),
  };
}
