// What the assistant reads of a project it is asked about, and the pieces of
// it that other parts own: the frameworks with their sections, the planning
// narratives and the knowledge index. The shell hands those in, so this part
// imports no other part.
import {
  ProjectRepository, ScqaRepository, TaskRepository, listKnowledgeDocuments, listKnowledgeNotes, type Document, type FrameworkBundle,
  type JsonObject, type Note, type ScqaEntry,
} from "../../data";
import type { ContextSearchIndex, NarrativeSource } from "./context/context-types";
import type { ProjectContextData } from "./send/send-types";

export interface NarrativeRequest {
  frameworks: readonly FrameworkBundle[];
  scqaEntries: readonly ScqaEntry[];
  metadata: JsonObject;
  // Framework id to the chosen version id; the latest version otherwise.
  versionChoices: Record<string, string>;
}

export interface AssistantProjectSources {
  index: ContextSearchIndex;
  listFrameworks(projectId: string): Promise<FrameworkBundle[]>;
  buildNarratives(request: NarrativeRequest): NarrativeSource[];
  // Bring the knowledge index up to date with the project's planning, and
  // with its notes and documents, so a search finds what was written last.
  syncPlanning(projectId: string, frameworks: readonly FrameworkBundle[], scqaEntries: readonly ScqaEntry[]): Promise<void>;
  syncKnowledge(projectId: string, notes: readonly Note[], documents: readonly Document[]): Promise<void>;
}

export const projectContextMissing = "Could not load project context.";

export async function loadProjectContext(
  projectId: string, sources: AssistantProjectSources, versionChoices: Record<string, string>,
): Promise<ProjectContextData | null> {
  const project = await new ProjectRepository().getById(projectId);
  if (!project) return null;
  const [frameworks, scqaEntries, tasks, notes, documents] = await Promise.all([
    sources.listFrameworks(projectId),
    new ScqaRepository().listByProjectId(projectId),
    new TaskRepository().listByProject(projectId),
    listKnowledgeNotes(projectId),
    listKnowledgeDocuments(projectId),
  ]);
  const narratives = sources.buildNarratives({ frameworks, scqaEntries, metadata: project.metadata, versionChoices });
  return { project, frameworks, scqaEntries, narratives, tasks, notes, documents };
}
