// The "Focused context" box of the notifications panel, as data: title,
// subtitle, a short description and four stats about the task, document or
// artifact the user last opened. Artifacts live in the project's metadata; a
// risk register shows the project's risks, the other artifacts its tasks, and a
// work item that lists artifact ids belongs only to those.
import { taskStatusLabels, type Document, type Project, type Task } from "../../data";
import type { WorkspaceContext } from "../../stores";
import { truncateWithEllipsis } from "./notification-card";

export interface ContextArtifact {
  id: string;
  title: string;
  type: string;
  description: string;
}

export interface FocusedContextDetails {
  title: string;
  subtitle: string;
  description: string;
  stats: [string, string][];
}

const artifactTypeLabels: Record<string, string> = {
  kanban_board: "Kanban Board",
  gantt_chart: "Gantt Chart",
  risk_register: "Risk Register",
};
const unavailable = "Unavailable";
const text = (value: unknown) => (typeof value === "string" ? value : "");

export function projectArtifacts(project: Pick<Project, "metadata"> | null | undefined): ContextArtifact[] {
  const items = project?.metadata.actionItems;
  if (!Array.isArray(items)) return [];
  return items.flatMap((item) =>
    typeof item === "object" && item !== null && !Array.isArray(item) && typeof item.id === "string"
      ? [{ id: item.id, title: text(item.title), type: text(item.type), description: text(item.description) }]
      : [],
  );
}

const isRisk = (task: Task) => task.metadata.workItemType === "risk";

export function taskBelongsToArtifact(task: Task, artifact: ContextArtifact): boolean {
  if (isRisk(task) !== (artifact.type === "risk_register")) return false;
  const applied = task.metadata.appliedArtifactIds;
  if (!Array.isArray(applied)) return true;
  return applied.some((id) => id === artifact.id);
}

// Runs of white space become one space; longer than 240 characters is cut.
export function panelDescription(value: string, missing: string): string {
  const flat = value.replace(/\s+/g, " ").trim();
  if (!flat) return missing;
  return flat.length > 240 ? truncateWithEllipsis(flat, 237) : flat;
}

function updatedLabel(value: string): string {
  if (!value.trim()) return "Not set";
  const ms = Date.parse(value);
  return Number.isFinite(ms)
    ? new Date(ms).toLocaleDateString(undefined, { month: "short", day: "numeric", year: "numeric" })
    : value;
}

const capitalised = (value: string) => value.charAt(0).toUpperCase() + value.slice(1);

export interface FocusedContextInput {
  context: Exclude<WorkspaceContext, { kind: "none" }>;
  project: Project | null;
  tasks: readonly Task[];
  documents: readonly Document[];
}

export function focusedContextDetails({
  context,
  project,
  tasks,
  documents,
}: FocusedContextInput): FocusedContextDetails {
  const projectName = project?.name ?? "Project";
  const artifacts = projectArtifacts(project);
  if (context.kind === "task") {
    const task = tasks.find((entry) => entry.id === context.taskId);
    return {
      title: task?.title || context.title || "Selected task",
      subtitle: `${projectName} task insight`,
      description: panelDescription(
        task?.description ?? "",
        "This task does not have a description yet, so next-step clarity may need to come from status, owner, and linked artifacts.",
      ),
      stats: [
        ["Status", task ? (taskStatusLabels[task.status] ?? task.status) : unavailable],
        ["Priority", task ? capitalised(task.priority) : unavailable],
        ["Owner", task?.owner.trim() || "Unassigned"],
        [
          "Artifacts",
          task ? String(artifacts.filter((artifact) => taskBelongsToArtifact(task, artifact)).length) : unavailable,
        ],
      ],
    };
  }
  if (context.kind === "document") {
    const document = documents.find((entry) => entry.id === context.documentId);
    return {
      title: document?.name || context.name || "Selected document",
      subtitle: `${projectName} document insight`,
      description: panelDescription(
        document ? document.summary.trim() || document.extractedText : "",
        "This document does not have a strong summary yet, so the mini-chat may need to help extract the important signals.",
      ),
      stats: [
        ["Kind", document ? document.kind.toUpperCase() : unavailable],
        ["Updated", document ? updatedLabel(document.updatedAt) : unavailable],
        ["Tasks", String(tasks.length)],
        ["Artifacts", String(artifacts.length)],
      ],
    };
  }
  const artifact = artifacts.find((entry) => entry.id === context.artifactId);
  return {
    title: artifact?.title || context.title || "Selected artifact",
    subtitle: `${projectName} artifact insight`,
    description: panelDescription(
      artifact?.description ?? "",
      "This artifact needs a clearer description, so the assistant may be most useful for identifying missing structure and next edits.",
    ),
    stats: [
      ["Type", artifact ? (artifactTypeLabels[artifact.type] ?? "Kanban Board") : unavailable],
      [
        "Linked tasks",
        artifact ? String(tasks.filter((task) => taskBelongsToArtifact(task, artifact)).length) : unavailable,
      ],
      ["Tasks", String(tasks.length)],
      ["Docs", String(documents.length)],
    ],
  };
}
