// The fields a kanban card can show, their stored order and visibility per
// artifact, and the text of each field on a card. Older boards stored
// "targetDate" or "dueDate" where the combined due/target field is meant.
import { formatShortDate, type Task } from "../../../data";
import type { ActionItem } from "../../../workspace/work-items/artifacts";
import { parentStatusLabel } from "../../../workspace/work-items/kanban-columns";
import { riskLikelihoodChip } from "../../../workspace/work-items/risk-likelihood";
import {
  dateModeOf,
  difficultyLabels,
  followUpDateOf,
  readDifficulty,
  shownDueDate,
} from "../../../workspace/work-items/work-item-metadata";

export const cardFieldCatalogue = [
  { id: "status", label: "Status" },
  { id: "priority", label: "Priority" },
  { id: "owner", label: "Owner" },
  { id: "dueTargetDate", label: "Due / Target Date" },
  { id: "startDate", label: "Start Date" },
  { id: "followUpDate", label: "Follow Up" },
  { id: "difficulty", label: "Difficulty" },
  { id: "impact", label: "Impact" },
  { id: "effort", label: "Effort" },
  { id: "createdAt", label: "Created" },
  { id: "completedAt", label: "Completed" },
  { id: "description", label: "Description" },
] as const;
export type CardFieldId = (typeof cardFieldCatalogue)[number]["id"];

const fieldIds = cardFieldCatalogue.map((field) => field.id) as CardFieldId[];
const registerDefault: CardFieldId[] = ["impact", "effort", "description"];

export const priorityLabels: Record<string, string> = {
  low: "Low",
  medium: "Medium",
  high: "High",
  critical: "Critical",
};

function readIds(value: unknown): CardFieldId[] | null {
  if (!Array.isArray(value)) return null;
  const ids: CardFieldId[] = [];
  for (const raw of value) {
    const id = raw === "targetDate" || raw === "dueDate" ? "dueTargetDate" : raw;
    if (fieldIds.includes(id as CardFieldId) && !ids.includes(id as CardFieldId)) ids.push(id as CardFieldId);
  }
  return ids;
}

export function cardFieldOrder(artifact: Pick<ActionItem, "type" | "metadata">): CardFieldId[] {
  const stored = readIds(artifact.metadata?.kanbanTaskFieldOrder);
  if (!stored) return artifact.type === "risk_register" ? [...registerDefault] : [...fieldIds];
  return [...stored, ...fieldIds.filter((id) => !stored.includes(id))];
}

export function visibleCardFields(artifact: Pick<ActionItem, "type" | "metadata">): CardFieldId[] {
  const order = cardFieldOrder(artifact);
  const visible = readIds(artifact.metadata?.kanbanVisibleTaskFields);
  return visible ? order.filter((id) => visible.includes(id)) : order;
}

export interface CardChip {
  id: CardFieldId;
  label: string;
  value: string;
}

// A card's chips in field order; the description is a text block of its own
// and Start shows only for a task with a date range.
export function cardChips(task: Task, fields: readonly CardFieldId[], onRegister: boolean): CardChip[] {
  const chips: CardChip[] = [];
  for (const id of fields) {
    const label = cardFieldCatalogue.find((field) => field.id === id)!.label;
    switch (id) {
      case "status":
        chips.push({ id, label, value: parentStatusLabel(task.status) });
        break;
      case "priority":
        chips.push({ id, label, value: priorityLabels[task.priority] ?? task.priority });
        break;
      case "owner":
        chips.push({ id, label, value: task.owner || "Unassigned" });
        break;
      case "dueTargetDate":
        chips.push({ id, label, value: formatShortDate(shownDueDate(task)) });
        break;
      case "startDate":
        if (!onRegister && dateModeOf(task) === "range")
          chips.push({ id, label, value: formatShortDate(task.startDate) });
        break;
      case "followUpDate":
        chips.push({ id, label, value: formatShortDate(followUpDateOf(task)) });
        break;
      case "difficulty":
        chips.push({ id, label, value: difficultyLabels[readDifficulty(task.metadata.difficulty)] });
        break;
      case "impact":
        chips.push({ id, label, value: task.impactScore === null ? "Not set" : String(task.impactScore) });
        break;
      case "effort":
        chips.push(
          onRegister
            ? { id, label: "Likelihood", value: riskLikelihoodChip(task) }
            : { id, label, value: task.effortPoints === null ? "Not set" : String(task.effortPoints) },
        );
        break;
      case "createdAt":
        chips.push({ id, label, value: formatShortDate(task.createdAt) });
        break;
      case "completedAt":
        chips.push({ id, label, value: formatShortDate(task.completedAt) });
        break;
      case "description":
        break;
    }
  }
  return chips;
}

export function cardDescription(task: Task, onRegister: boolean): string {
  if (!onRegister) return task.description.trim() || "No description yet.";
  const mitigation = typeof task.metadata.mitigation === "string" ? task.metadata.mitigation.trim() : "";
  const text = mitigation || task.description.trim();
  return text ? `Mitigation: ${text}` : "No mitigation defined yet.";
}
