// The columns of the work-item table: the catalogue with default widths, the
// default shown fields per kind, the column order and the text of each cell.
// The "Work Item" column is always first and always shown.
import { formatShortDate, type Task } from "../../../data";
import { workItemTypeOfArtifact, type ActionItem, type WorkItemType } from "../../../workspace/work-items/artifacts";
import { priorityLabels } from "./kanban-card-fields";
import { parentStatusLabel } from "../../../workspace/work-items/kanban-columns";
import { readRiskLikelihood, riskLikelihoodLabels } from "../../../workspace/work-items/risk-likelihood";
import {
  evaluationOf,
  impactCategoryOf,
  impactLabels,
  initialRiskRating,
  mitigationOf,
  residualRiskRating,
} from "../../../workspace/work-items/risk-model";
import { appliedArtifactIds, followUpDateOf, shownDueDate } from "../../../workspace/work-items/work-item-metadata";

export const tableFieldCatalogue = [
  { id: "task", label: "Work Item", width: 300 },
  { id: "status", label: "Status", width: 160 },
  { id: "owner", label: "Owner", width: 180 },
  { id: "artifacts", label: "Artifacts", width: 260 },
  { id: "priority", label: "Priority", width: 170 },
  { id: "dueTargetDate", label: "Due / Target", width: 190 },
  { id: "startDate", label: "Start", width: 170 },
  { id: "description", label: "Description", width: 280 },
  { id: "dependency", label: "Dependency", width: 220 },
  { id: "followUpDate", label: "Follow Up", width: 190 },
  { id: "impact", label: "Impact", width: 170 },
  { id: "likelihood", label: "Likelihood", width: 190 },
  { id: "initialRiskRating", label: "Initial Risk Rating", width: 230 },
  { id: "mitigation", label: "Mitigation", width: 300 },
  { id: "residualRiskRating", label: "Residual Risk Rating", width: 240 },
  { id: "evaluation", label: "Evaluation", width: 300 },
] as const;
export type TableFieldId = (typeof tableFieldCatalogue)[number]["id"];

export const minimumColumnWidth = 140;
const otherColumnWidth = 180;

export const defaultTableFields: Record<WorkItemType, TableFieldId[]> = {
  task: ["status", "owner", "artifacts", "priority", "dueTargetDate", "startDate"],
  risk: ["owner", "artifacts", "impact", "likelihood", "initialRiskRating", "residualRiskRating", "mitigation"],
};

export const tableFieldLabel = (id: string) => tableFieldCatalogue.find((field) => field.id === id)?.label ?? id;

export function columnWidth(id: string, stored?: Record<string, number>): number {
  const width = stored?.[id];
  if (typeof width === "number" && Number.isFinite(width)) return Math.max(minimumColumnWidth, width);
  return tableFieldCatalogue.find((field) => field.id === id)?.width ?? otherColumnWidth;
}

export const resizedWidth = (start: number, movement: number) =>
  Math.max(minimumColumnWidth, Math.round(start + movement));

// The given order kept to "task" and the shown fields, "task" first, every
// shown field not in the order appended.
export function tableColumns(shown: readonly string[], order?: readonly string[]): string[] {
  const wanted = new Set(["task", ...shown]);
  const base = order && order.length ? order : ["task", ...shown];
  const columns = base.filter((id, index) => wanted.has(id) && base.indexOf(id) === index);
  for (const id of ["task", ...shown]) if (!columns.includes(id)) columns.push(id);
  return ["task", ...columns.filter((id) => id !== "task")];
}

export function artifactsCell(task: Task, artifacts: readonly ActionItem[]): string {
  const ids = appliedArtifactIds(task);
  if (ids === null) {
    const kind = artifacts.filter(
      (artifact) => workItemTypeOfArtifact(artifact) === (task.metadata.workItemType === "risk" ? "risk" : "task"),
    );
    return kind.length ? kind.map((artifact) => artifact.title).join(", ") : "No artifacts";
  }
  if (ids.length === 0) return "No artifacts";
  const titles = ids.flatMap((id) =>
    artifacts.filter((artifact) => artifact.id === id).map((artifact) => artifact.title),
  );
  if (titles.length === 0) return `${ids.length} missing artifact${ids.length === 1 ? "" : "s"}`;
  return titles.join(", ");
}

const notSet = (text: string) => text.trim() || "Not set";

// What the cells of one table read besides their row's item: the artifacts
// and the items by id (a dependency's title), looked up once per table, not
// searched per cell among thousands of items.
export interface TableCellContext {
  artifacts: readonly ActionItem[];
  itemsById: ReadonlyMap<string, Task>;
}

export const tableCellContext = (artifacts: readonly ActionItem[], items: readonly Task[]): TableCellContext => ({
  artifacts,
  itemsById: new Map(items.map((item) => [item.id, item])),
});

export function tableCell(id: string, task: Task, context: TableCellContext): string {
  switch (id) {
    case "task":
      return task.title;
    case "status":
      return parentStatusLabel(task.status);
    case "owner":
      return task.owner || "Unassigned";
    case "artifacts":
      return artifactsCell(task, context.artifacts);
    case "priority":
      return priorityLabels[task.priority] ?? task.priority;
    case "dueTargetDate":
      return formatShortDate(shownDueDate(task));
    case "startDate":
      return formatShortDate(task.startDate);
    case "description":
      return task.description.trim() || "No description";
    case "dependency":
      return (task.parentId ? context.itemsById.get(task.parentId)?.title : undefined) ?? "No dependency";
    case "followUpDate":
      return formatShortDate(followUpDateOf(task));
    case "impact":
      return impactLabels[impactCategoryOf(task)];
    case "likelihood":
      return riskLikelihoodLabels[readRiskLikelihood(task)];
    case "initialRiskRating":
      return initialRiskRating(task);
    case "residualRiskRating":
      return residualRiskRating(task);
    case "mitigation":
      return notSet(mitigationOf(task));
    case "evaluation":
      return notSet(evaluationOf(task));
    default:
      return "";
  }
}
