// The delivery status of each artifact of a project, from the tasks and risks
// mapped to it, and the severity band of a risk for the register chart.
import type { Task } from "../../data";
import { stackAssignments } from "../work-items/kanban-columns";
import { workItemTypeOf } from "../work-items/work-item-metadata";

export interface ProgressArtifact {
  id: string;
  title: string;
  type: string;
  description: string;
  createdAt: string;
}

export type NormalizedStatus = "todo" | "in_progress" | "blocked" | "done";

export function normalizedStatus(status: string): NormalizedStatus {
  if (status === "done") return "done";
  if (status === "in_progress" || status === "in_review") return "in_progress";
  if (status === "blocked") return "blocked";
  return "todo";
}

export interface StatusCounts {
  blocked: number;
  done: number;
  inProgress: number;
  todo: number;
  total: number;
}

export interface ArtifactProgressRow {
  artifact: ProgressArtifact;
  statusCounts: StatusCounts;
  completionPercent: number;
  taskRecords: Task[];
  tasks: Array<{ id: string; title: string; description: string; status: NormalizedStatus }>;
}

export const maxTaskRecords = 48;

export function artifactIdsOfTask(task: Pick<Task, "metadata">): Set<string> {
  const ids = new Set(Object.keys(stackAssignments(task)));
  const applied = task.metadata.appliedArtifactIds;
  if (Array.isArray(applied)) for (const id of applied) if (typeof id === "string") ids.add(id);
  return ids;
}

const takesRisks = (artifact: Pick<ProgressArtifact, "type">) => artifact.type === "risk_register";
const fitsArtifact = (task: Task, artifact: Pick<ProgressArtifact, "type">) =>
  (workItemTypeOf(task) === "risk") === takesRisks(artifact);

export function countStatuses(tasks: readonly Pick<Task, "status">[]): StatusCounts {
  const counts: StatusCounts = { blocked: 0, done: 0, inProgress: 0, todo: 0, total: tasks.length };
  for (const task of tasks) {
    const status = normalizedStatus(task.status);
    if (status === "done") counts.done += 1;
    else if (status === "in_progress") counts.inProgress += 1;
    else if (status === "blocked") counts.blocked += 1;
    else counts.todo += 1;
  }
  return counts;
}

export function buildArtifactProgressRows(
  artifacts: readonly ProgressArtifact[],
  tasks: readonly Task[],
): ArtifactProgressRow[] {
  const idsByTask = new Map(tasks.map((task) => [task.id, artifactIdsOfTask(task)]));
  const anyMapped = tasks.some((task) => artifacts.some((artifact) => idsByTask.get(task.id)!.has(artifact.id)));
  const offerAll = !anyMapped && artifacts.length === 1;
  return artifacts.map((artifact) => {
    const mapped = tasks.filter(
      (task) => (offerAll || idsByTask.get(task.id)!.has(artifact.id)) && fitsArtifact(task, artifact),
    );
    const statusCounts = countStatuses(mapped);
    const taskRecords = mapped.slice(0, maxTaskRecords);
    return {
      artifact,
      statusCounts,
      completionPercent: statusCounts.total ? Math.round((statusCounts.done / statusCounts.total) * 100) : 0,
      taskRecords,
      tasks: taskRecords.map((task) => ({
        id: task.id,
        title: task.title,
        description: task.description,
        status: normalizedStatus(task.status),
      })),
    };
  });
}

export type SeverityBand = "low" | "medium" | "high" | "very_high";
const impactColumns = ["insignificant", "minor", "moderate", "major", "severe"] as const;
const likelihoodRows = ["rare", "unlikely", "possible", "likely", "extremely_likely"] as const;
const bands: readonly (readonly SeverityBand[])[] = [
  ["low", "low", "low", "low", "medium"],
  ["low", "low", "medium", "medium", "high"],
  ["low", "medium", "high", "high", "very_high"],
  ["medium", "high", "high", "very_high", "very_high"],
  ["medium", "high", "very_high", "very_high", "very_high"],
];

export function severityImpact(score: unknown): (typeof impactColumns)[number] {
  if (typeof score !== "number" || !Number.isFinite(score)) return "moderate";
  if (score <= 2) return "insignificant";
  if (score <= 4) return "minor";
  if (score <= 6) return "moderate";
  if (score <= 8) return "major";
  return "severe";
}

export function severityLikelihood(value: unknown): (typeof likelihoodRows)[number] {
  if (value === "almost_certain") return "extremely_likely";
  if (value === "high") return "likely";
  if (value === "low") return "unlikely";
  return (likelihoodRows as readonly unknown[]).includes(value)
    ? (value as (typeof likelihoodRows)[number])
    : "possible";
}

export function riskSeverity(task: Pick<Task, "impactScore" | "metadata">): SeverityBand {
  if (workItemTypeOf(task) !== "risk") return "medium";
  const row = likelihoodRows.indexOf(severityLikelihood(task.metadata.riskLikelihood));
  return bands[row]![impactColumns.indexOf(severityImpact(task.impactScore))]!;
}
