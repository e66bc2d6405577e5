// The names the sidebar shows for pages inside projects, read from the query
// cache: frameworks, documents and notes per project, loaded for the projects
// whose such pages are shown or remembered; artifacts from project metadata;
// assistant threads from the assistant's own stored list.
import { useQueries } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import {
  DocumentRepository,
  FrameworkRepository,
  MeetingNoteRepository,
  projectNotesQuery,
  queryKeys,
  readStoredJson,
  storageKeys,
  type Document,
  type FrameworkBundle,
  type Note,
  type Project,
} from "../../data";
import type { RecentLabelSources } from "./recent-labels";

const frameworks = new FrameworkRepository();
const documents = new DocumentRepository();
const meetings = new MeetingNoteRepository();

export function frameworkDisplayTitle(bundle: FrameworkBundle): string {
  const title = bundle.instance.title.trim();
  const template = bundle.template.name;
  if (!title || title === template) return template;
  return `${title} (${template})`;
}

export interface ProjectArtifact {
  id: string;
  title: string;
}

// The project's artifacts: the `actionItems` list of its metadata.
export function projectArtifacts(project: Project | null | undefined): ProjectArtifact[] {
  const items = project?.metadata.actionItems;
  if (!Array.isArray(items)) return [];
  return items.flatMap((item): ProjectArtifact[] => {
    if (typeof item !== "object" || item === null) return [];
    const { id, title } = item as Record<string, unknown>;
    return typeof id === "string" && id ? [{ id, title: typeof title === "string" ? title : "" }] : [];
  });
}

export function frameworkQuery(projectId: string) {
  return {
    queryKey: queryKeys.frameworkInstances(projectId),
    queryFn: () => frameworks.listInstancesByProject(projectId),
    enabled: isDesktopShell(),
  };
}

export function documentQuery(projectId: string) {
  return {
    queryKey: queryKeys.documents(projectId),
    queryFn: () => documents.list(projectId),
    enabled: isDesktopShell(),
  };
}

export function noteQuery(projectId: string) {
  return { ...projectNotesQuery(projectId), enabled: isDesktopShell() };
}

export function meetingSessionQuery(projectId: string) {
  return {
    queryKey: queryKeys.meetingNoteSessions(projectId),
    queryFn: () => meetings.listSessions(projectId),
    enabled: isDesktopShell(),
  };
}

interface AssistantThread {
  id: string;
  title: string;
}

// Titles of the assistant's threads from its stored list; anything unreadable
// gives none, and the entry keeps its generic label.
export function readAssistantThreadTitles(): Map<string, string> {
  const titles = new Map<string, string>();
  // No thread store yet, or one this build cannot read, gives none.
  const parsed = readStoredJson(storageKeys.assistantStore) ?? null;
  const root = (parsed as { state?: unknown } | null)?.state ?? parsed;
  const threads = (root as { threads?: unknown } | null)?.threads;
  if (Array.isArray(threads)) {
    for (const thread of threads as (AssistantThread | null)[]) {
      if (thread && typeof thread.id === "string" && typeof thread.title === "string" && thread.title.trim()) {
        titles.set(thread.id, thread.title.trim());
      }
    }
  }
  return titles;
}

// The label sources for the given projects' pages, and a key that changes
// whenever one of the names changes.
export function useProjectLookups(
  projects: readonly Project[],
  projectIds: readonly string[],
): { sources: RecentLabelSources; version: string } {
  const ids = [...new Set(projectIds)];
  const frameworkResults = useQueries({ queries: ids.map(frameworkQuery) });
  const documentResults = useQueries({ queries: ids.map(documentQuery) });
  const noteResults = useQueries({ queries: ids.map(noteQuery) });
  const byProject = <T>(results: { data?: T[] }[]) => new Map(ids.map((id, index) => [id, results[index]?.data]));
  const frameworkMap = byProject<FrameworkBundle>(frameworkResults);
  const documentMap = byProject<Document>(documentResults);
  const noteMap = byProject<Note>(noteResults);
  const projectMap = new Map(projects.map((project) => [project.id, project]));
  const threads = readAssistantThreadTitles();

  const sources: RecentLabelSources = {
    projectName: (id) => projectMap.get(id)?.name,
    artifactTitle: (projectId, artifactId) =>
      projectArtifacts(projectMap.get(projectId)).find((item) => item.id === artifactId)?.title,
    frameworkTitle: (projectId, frameworkId) => {
      const bundle = frameworkMap.get(projectId)?.find((item) => item.instance.id === frameworkId);
      return bundle ? frameworkDisplayTitle(bundle) : undefined;
    },
    documentName: (projectId, documentId) => documentMap.get(projectId)?.find((item) => item.id === documentId)?.name,
    noteTitle: (projectId, noteId) => noteMap.get(projectId)?.find((item) => item.id === noteId)?.title,
    threadTitle: (threadId) => threads.get(threadId),
  };
  const version = JSON.stringify([
    projects.map((project) => [project.id, project.name, projectArtifacts(project)]),
    [...frameworkMap.values()].map((list) => list?.map(frameworkDisplayTitle)),
    [...documentMap.values()].map((list) => list?.map((item) => [item.id, item.name])),
    [...noteMap.values()].map((list) => list?.map((item) => [item.id, item.title])),
    [...threads],
  ]);
  return { sources, version };
}
