// Turns parsed generation items into new work items of the project. Generated
// items carry no applied-artifact list, so they belong to every artifact of
// their kind, and are marked as generated with the model and the sources used.
import type { CreateTaskInput } from "../../../../data";
import type { GeneratedRiskItem, GeneratedTaskItem, GeneratedWorkItemKind } from "./work-item-generation-parser";
import type { GenerationScheduling } from "./work-item-generation-prompts";

export interface GenerationProvenance {
  projectId: string;
  modelId: string;
  modelProvider: string;
  narrativeIds: string[];
  documentIds: string[];
  // Now in milliseconds; item i gets sort order now + i.
  now: number;
}

function taskFields(item: GeneratedTaskItem, scheduling: GenerationScheduling) {
  const startDate = scheduling.setStartDateToday ? scheduling.today : null;
  const dueDate = scheduling.includeDueTargetDates ? (item.dueDate ?? item.targetDate ?? null) : null;
  const metadata: Record<string, unknown> = {};
  if (startDate || dueDate) {
    const dateMode = startDate ? "range" : "target";
    metadata.dateMode = dateMode;
    metadata.targetDate = dateMode === "target" ? dueDate : null;
  }
  if (scheduling.includeFollowUpDates) metadata.followUpDate = item.followUpDate;
  return { startDate, dueDate, metadata };
}

function riskMetadata(item: GeneratedRiskItem) {
  return {
    riskDescription: item.description,
    riskLikelihood: item.likelihood,
    mitigation: item.mitigation.trim(),
    evaluation: item.evaluation.trim(),
    residualRiskImpactScore: item.residualImpactScore,
    residualRiskLikelihood: item.residualLikelihood,
  };
}

export function generatedCreateInputs(
  kind: GeneratedWorkItemKind,
  items: readonly GeneratedTaskItem[],
  scheduling: GenerationScheduling,
  provenance: GenerationProvenance,
): CreateTaskInput[] {
  return items.map((item, index) => {
    const dated = kind === "task" ? taskFields(item, scheduling) : { startDate: null, dueDate: null, metadata: {} };
    const kindMetadata = kind === "risk" ? riskMetadata(item as GeneratedRiskItem) : dated.metadata;
    return {
      projectId: provenance.projectId,
      title: item.title,
      description: item.description,
      owner: item.owner,
      priority: item.priority,
      effortPoints: item.effortPoints,
      impactScore: item.impactScore,
      status: "todo",
      sortOrder: provenance.now + index,
      startDate: dated.startDate,
      dueDate: dated.dueDate,
      metadata: {
        ...kindMetadata,
        workItemType: kind,
        generatedKnowledgeDocumentIds: [...provenance.documentIds],
        generatedPlanningNarrativeIds: [...provenance.narrativeIds],
        generatedModelId: provenance.modelId,
        generatedModelProvider: provenance.modelProvider,
        generatedTask: true,
      },
    } satisfies CreateTaskInput;
  });
}
