// The optional context a work-item generation can draw on: the project's
// planning narratives, its knowledge documents and its existing items of the
// kind being generated, each with the text its selection list shows.
import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { isDesktopShell } from "../../../bridge";
import { listKnowledgeDocuments, queryKeys, useProject, type Document, type Task } from "../../../data";
import { buildPlanningNarratives } from "../../../workspace/planning/planning-narratives";
import { readStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";
import type { GeneratedWorkItemKind } from "../services/generation/work-item-generation-parser";
import type { PlanningNarrative } from "../../../workspace/planning/planning-types";
import { useProjectFrameworks, useScqaEntries } from "../../../workspace/planning/use-frameworks";
import { useWorkItems } from "../../../workspace/work-items/use-tasks";

export interface SelectableSource {
  id: string;
  title: string;
  detail: string;
}

export interface GenerationSourceLists {
  project: ReturnType<typeof useProject>;
  narratives: PlanningNarrative[];
  documents: Document[];
  existingItems: Task[];
  lists: { narratives: SelectableSource[]; documents: SelectableSource[]; existingItems: SelectableSource[] };
  loading: { narratives: boolean; documents: boolean; existingItems: boolean };
}

export function useGenerationSources(projectId: string, kind: GeneratedWorkItemKind): GenerationSourceLists {
  const project = useProject(projectId);
  const frameworks = useProjectFrameworks(projectId);
  const scqa = useScqaEntries(projectId);
  const documents = useQuery({
    queryKey: queryKeys.documents(projectId),
    queryFn: () => listKnowledgeDocuments(projectId),
    enabled: Boolean(projectId) && isDesktopShell(),
  });
  const existing = useWorkItems(projectId, kind);

  const narratives = useMemo(
    () =>
      frameworks.data
        ? buildPlanningNarratives({
            frameworks: frameworks.data,
            scqaEntries: scqa.data ?? [],
            strategyContext: readStrategyWorkspace(project.data?.metadata),
          })
        : [],
    [frameworks.data, scqa.data, project.data?.metadata],
  );
  const documentList = useMemo(() => documents.data ?? [], [documents.data]);
  const existingItems = useMemo(() => existing.data ?? [], [existing.data]);
  const lists = useMemo(
    () => ({
      narratives: narratives.map((n) => ({ id: n.id, title: n.title, detail: n.summary.trim() || n.narrative })),
      documents: documentList.map((d) => ({ id: d.id, title: d.name, detail: d.summary.trim() || d.extractedText })),
      existingItems: existingItems.map((t) => ({ id: t.id, title: t.title, detail: t.description })),
    }),
    [narratives, documentList, existingItems],
  );
  return {
    project,
    narratives,
    documents: documentList,
    existingItems,
    lists,
    loading: {
      narratives: frameworks.isLoading || scqa.isLoading || project.isLoading,
      documents: documents.isLoading,
      existingItems: existing.isLoading,
    },
  };
}
