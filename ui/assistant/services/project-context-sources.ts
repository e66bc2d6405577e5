// What the assistant reads of a project it is asked about: the project, its
// frameworks with their sections, SCQA entries, tasks, notes and documents,
// and the planning narratives in the chosen versions, each led by the
// strategy brief.
import {
  ProjectRepository,
  ScqaRepository,
  TaskRepository,
  listKnowledgeDocuments,
  listKnowledgeNotes,
} from "../../data";
import { frameworkService } from "../../workspace/planning/framework-service";
import { buildPlanningNarratives } from "../../workspace/planning/planning-narratives";
import { readStrategyWorkspace } from "../../workspace/planning/strategy-workspace";
import type { ProjectContextData } from "./send/send-types";

export const projectContextMissing = "Could not load project context.";

// `versionChoices` maps a framework id to its chosen version id; the latest
// version serves the others.
export async function loadProjectContext(
  projectId: string,
  versionChoices: Record<string, string>,
): Promise<ProjectContextData | null> {
  const project = await new ProjectRepository().getById(projectId);
  if (!project) return null;
  const [frameworks, scqaEntries, tasks, notes, documents] = await Promise.all([
    frameworkService.listProjectFrameworks(projectId),
    new ScqaRepository().listByProjectId(projectId),
    new TaskRepository().listByProject(projectId),
    listKnowledgeNotes(projectId),
    listKnowledgeDocuments(projectId),
  ]);
  const narratives = buildPlanningNarratives({
    frameworks,
    scqaEntries,
    strategyContext: readStrategyWorkspace(project.metadata),
    versionPreference: { defaultMode: "latest", selectedVersionIdsByFrameworkId: versionChoices },
  }).map((narrative) => ({
    title: narrative.title,
    narrative: narrative.narrative,
    versionLabel: narrative.versionLabel,
  }));
  return { project, frameworks, scqaEntries, narratives, tasks, notes, documents };
}
