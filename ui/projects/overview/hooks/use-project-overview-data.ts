// Everything the overview cards of one project read, through the shared query
// cache: notes, documents, frameworks, SCQA entries, tasks, the history events
// of the project, the home page's card interval, and the planning narratives
// built from them, and the recommendations and progress notes the insights
// pages saved for the project in this browser.
import { useMemo } from "react";
import { useQuery } from "@tanstack/react-query";
import { isDesktopShell } from "../../../bridge";
import {
  normalizeHomePageSettings,
  projectTasksQuery,
  useHomePageSettings,
  type Document,
  type Note,
  type Project,
  type ScqaEntry,
  type Task,
  hasStoredProgressNotes,
  readStoredRecommendations,
  useKnowledgeDocuments,
  useKnowledgeNotes,
  type StoredRecommendations,
} from "../../../data";
import { useHistoryStore, type HistoryEvent } from "../../../stores";
import { buildPlanningNarratives } from "../../../workspace/planning/planning-narratives";
import { readStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";
import type { PlanningNarrative, ProjectFramework } from "../../../workspace/planning/planning-types";
import { useProjectFrameworks, useScqaEntries } from "../../../workspace/planning/use-frameworks";

export const useProjectTasks = (projectId: string) =>
  useQuery({ ...projectTasksQuery(projectId), enabled: isDesktopShell() });

export interface ProjectOverviewData {
  project: Project;
  notes: Note[];
  documents: Document[];
  frameworks: ProjectFramework[];
  scqaEntries: ScqaEntry[];
  narratives: PlanningNarrative[];
  tasks: Task[];
  history: HistoryEvent[];
  recommendations: StoredRecommendations | null;
  hasProgressNotes: boolean;
  cardRotationSeconds: number;
}

const none: never[] = [];

export function useProjectOverviewData(project: Project): ProjectOverviewData {
  const notes = useKnowledgeNotes(project.id).data ?? none;
  const documents = useKnowledgeDocuments(project.id).data ?? none;
  const frameworks = useProjectFrameworks(project.id).data ?? none;
  const scqaEntries = useScqaEntries(project.id).data ?? none;
  const tasks = useProjectTasks(project.id).data ?? none;
  const events = useHistoryStore((state) => state.events);
  const settings = useHomePageSettings().data;
  const history = useMemo(() => events.filter((event) => event.projectId === project.id), [events, project.id]);
  const narratives = useMemo(
    () =>
      buildPlanningNarratives({ frameworks, scqaEntries, strategyContext: readStrategyWorkspace(project.metadata) }),
    [frameworks, scqaEntries, project.metadata],
  );
  const recommendations = useMemo(() => readStoredRecommendations(project.id), [project.id]);
  const hasProgressNotes = useMemo(() => hasStoredProgressNotes(project.id), [project.id]);
  const cardRotationSeconds = (settings ?? normalizeHomePageSettings({})).cardRotationSeconds;
  return {
    project,
    notes,
    documents,
    frameworks,
    scqaEntries,
    narratives,
    tasks,
    history,
    recommendations,
    hasProgressNotes,
    cardRotationSeconds,
  };
}
