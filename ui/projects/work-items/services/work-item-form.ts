// The state of the work-item create form and editor, and the records they
// write. Two rules keep a save from changing what the user did not touch: the
// stored status stays while the chosen status is its parent status (a blocked
// task saved as "In Progress" stays blocked), and the applied-artifact list is
// written only when the user changed the Applied Artifacts choices (so an item
// that belongs to every board keeps doing so after a typo fix).
import type { CreateTaskInput, JsonObject, Task, TaskPriority, UpdateTaskInput } from "../../../data";
import { workItemTypeOfArtifact, type ActionItem, type WorkItemType } from "../../../workspace/work-items/artifacts";
import { parentStatusOf, statusForColumn, type ParentStatus } from "../../../workspace/work-items/kanban-columns";
import {
  isRiskLikelihood,
  readRiskLikelihood,
  riskLikelihoodPoints,
  type RiskLikelihood,
} from "../../../workspace/work-items/risk-likelihood";
import {
  computeRiskRating,
  evaluationOf,
  impactCategoryOf,
  impactScores,
  mitigationOf,
  residualImpactOf,
  residualLikelihoodOf,
  riskDescriptionOf,
  type ImpactCategory,
} from "../../../workspace/work-items/risk-model";
import {
  appliedArtifactIds,
  followUpDateOf,
  readDifficulty,
  shownDueDate,
  type Difficulty,
} from "../../../workspace/work-items/work-item-metadata";

export interface WorkItemFormState {
  title: string;
  description: string;
  owner: string;
  status: ParentStatus;
  priority: TaskPriority;
  difficulty: Difficulty;
  startDate: string;
  dueDate: string;
  followUpDate: string;
  parentId: string;
  impact: ImpactCategory;
  likelihood: RiskLikelihood;
  mitigation: string;
  residualImpact: ImpactCategory;
  residualLikelihood: RiskLikelihood;
  evaluation: string;
  appliedArtifactIds: string[];
  appliedArtifactsChanged: boolean;
}

// The stack of a board whose "Add Task" opened the create form: the task
// starts under the stack's parent status, and lands in that stack when it keeps
// that status (a custom stack is named for the board; a default one is the
// status itself).
export interface StackPlacement {
  artifactId: string;
  columnId: string;
  status: ParentStatus;
}

// The artifacts a form offers: risk registers for risks, the other kinds for tasks.
export const offeredArtifacts = (artifacts: readonly ActionItem[], type: WorkItemType) =>
  artifacts.filter((artifact) => workItemTypeOfArtifact(artifact) === type);

export function emptyFormState(
  preselectedArtifactId?: string | null,
  status: ParentStatus = "todo",
): WorkItemFormState {
  return {
    title: "",
    description: "",
    owner: "",
    status,
    priority: "medium",
    difficulty: "medium",
    startDate: "",
    dueDate: "",
    followUpDate: "",
    parentId: "",
    impact: "moderate",
    likelihood: "possible",
    mitigation: "",
    residualImpact: "moderate",
    residualLikelihood: "possible",
    evaluation: "",
    appliedArtifactIds: preselectedArtifactId ? [preselectedArtifactId] : [],
    appliedArtifactsChanged: false,
  };
}

// An item without a list belongs to every offered artifact, so all are checked;
// the checks are written back only if the user changes them.
export function formStateOfTask(task: Task, type: WorkItemType, offered: readonly ActionItem[]): WorkItemFormState {
  const stored = appliedArtifactIds(task);
  const applied = stored === null ? offered.map((artifact) => artifact.id) : [...stored];
  return {
    title: task.title,
    description: type === "risk" ? riskDescriptionOf(task) : task.description,
    owner: task.owner,
    status: (["todo", "in_progress", "done"].includes(parentStatusOf(task.status))
      ? parentStatusOf(task.status)
      : "todo") as ParentStatus,
    priority: task.priority,
    difficulty: readDifficulty(task.metadata.difficulty),
    startDate: task.startDate ?? "",
    dueDate: shownDueDate(task) ?? "",
    followUpDate: followUpDateOf(task) ?? "",
    parentId: task.parentId ?? "",
    impact: impactCategoryOf(task),
    likelihood: readRiskLikelihood(task),
    mitigation: mitigationOf(task),
    residualImpact: residualImpactOf(task),
    residualLikelihood: residualLikelihoodOf(task),
    evaluation: evaluationOf(task),
    appliedArtifactIds: applied,
    appliedArtifactsChanged: false,
  };
}

export const formInitialRating = (state: WorkItemFormState) => computeRiskRating(state.impact, state.likelihood);
export const formResidualRating = (state: WorkItemFormState) =>
  computeRiskRating(state.residualImpact, state.residualLikelihood);

const orNull = (value: string) => (value.trim() ? value : null);

function riskMetadata(state: WorkItemFormState): JsonObject {
  return {
    riskLikelihood: state.likelihood,
    initialRiskRating: formInitialRating(state),
    mitigation: orNull(state.mitigation),
    residualRiskImpactScore: impactScores[state.residualImpact],
    residualRiskLikelihood: isRiskLikelihood(state.residualLikelihood) ? state.residualLikelihood : "possible",
    residualRiskRating: formResidualRating(state),
    evaluation: orNull(state.evaluation),
    riskDescription: orNull(state.description),
  };
}

function dateMetadata(state: WorkItemFormState): JsonObject {
  const range = Boolean(state.startDate);
  return {
    difficulty: state.difficulty,
    dateMode: range ? "range" : "target",
    targetDate: range ? null : orNull(state.dueDate),
    followUpDate: orNull(state.followUpDate),
  };
}

// The applied list of a create: the chosen ids still offered, with the
// preselected artifact, each once.
export function appliedIdsToStore(
  state: WorkItemFormState,
  offered: readonly ActionItem[],
  required?: string | null,
): string[] {
  const offeredIds = new Set(offered.map((artifact) => artifact.id));
  const ids = state.appliedArtifactIds.filter((id) => offeredIds.has(id));
  if (required && offeredIds.has(required)) ids.unshift(required);
  return [...new Set(ids)];
}

export function createInputOf(
  state: WorkItemFormState,
  context: {
    projectId: string;
    type: WorkItemType;
    sortOrder: number;
    offered: readonly ActionItem[];
    requiredArtifactId?: string | null;
    stack?: StackPlacement | null;
  },
): CreateTaskInput {
  const risk = context.type === "risk";
  const stack = context.stack;
  const inStack = stack && stack.columnId !== stack.status && state.status === stack.status;
  return {
    projectId: context.projectId,
    title: state.title,
    description: state.description,
    owner: state.owner,
    priority: state.priority,
    status: state.status,
    startDate: orNull(state.startDate),
    dueDate: orNull(state.dueDate),
    parentId: orNull(state.parentId),
    sortOrder: context.sortOrder,
    ...(risk ? { impactScore: impactScores[state.impact], effortPoints: riskLikelihoodPoints[state.likelihood] } : {}),
    metadata: {
      ...dateMetadata(state),
      workItemType: context.type,
      appliedArtifactIds: appliedIdsToStore(state, context.offered, context.requiredArtifactId),
      ...(inStack ? { kanbanStackAssignments: { [stack.artifactId]: stack.columnId } } : {}),
      ...(risk ? riskMetadata(state) : {}),
    },
  };
}

export function savePatchOf(
  task: Task,
  state: WorkItemFormState,
  context: { type: WorkItemType; offered: readonly ActionItem[]; extraMetadata?: JsonObject },
): UpdateTaskInput {
  const risk = context.type === "risk";
  const metadata: JsonObject = {
    ...dateMetadata(state),
    ...(risk ? riskMetadata(state) : {}),
    ...context.extraMetadata,
  };
  if (state.appliedArtifactsChanged) metadata.appliedArtifactIds = appliedIdsToStore(state, context.offered);
  return {
    title: state.title,
    description: state.description,
    owner: state.owner,
    status: statusForColumn(task.status, state.status),
    priority: state.priority,
    startDate: orNull(state.startDate),
    dueDate: orNull(state.dueDate),
    parentId: orNull(state.parentId),
    ...(risk ? { impactScore: impactScores[state.impact], effortPoints: riskLikelihoodPoints[state.likelihood] } : {}),
    metadata,
  };
}
