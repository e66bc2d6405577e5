// Artifacts context: the project's boards, charts and registers and its tasks,
// either summarised whole (full mode) or as one short list per selector, each
// list at most five tasks.
import { isPlainObject, taskStatusLabels, type JsonObject, type Task } from "../../../data";
import type { ContextBlock } from "./context-types";

const day = 24 * 60 * 60 * 1000;

interface ArtifactSummary {
  title: string;
  type: string;
  description: string;
}

export function configuredArtifacts(metadata: JsonObject): ArtifactSummary[] {
  const stored = metadata.actionItems;
  if (!Array.isArray(stored)) return [];
  return stored.flatMap((item) => {
    if (!isPlainObject(item)) return [];
    const text = (value: unknown) => (typeof value === "string" ? value : "");
    return [{ title: text(item.title), type: text(item.type), description: text(item.description) }];
  });
}

// Right-trimmed; over the limit, its first limit − 3 characters and "...".
// Line breaks stay: these texts are read as lists.
export function cutKeepingLines(text: string, limit: number): string {
  const trimmed = text.trimEnd();
  return trimmed.length <= limit ? trimmed : `${trimmed.slice(0, Math.max(0, limit - 3)).trimEnd()}...`;
}

const statusLabel = (task: Task) => taskStatusLabels[task.status] ?? task.status;
const isOpen = (task: Task) => task.status !== "done" && task.status !== "cancelled";
// Sorting thousands of tasks parses the same few dates again and again.
const parsedTimes = new Map<string, number>();
function timeOf(value: string | null): number {
  if (!value) return Number.NaN;
  let time = parsedTimes.get(value);
  if (time === undefined) {
    if (parsedTimes.size > 20000) parsedTimes.clear();
    time = Date.parse(value);
    parsedTimes.set(value, time);
  }
  return time;
}
const priorityRank = (task: Task) => ({ critical: 4, high: 3, medium: 2 } as Record<string, number>)[task.priority] ?? 1;

export function byPriority(tasks: readonly Task[]): Task[] {
  return [...tasks].sort((a, b) => priorityRank(b) - priorityRank(a));
}

const cut = (text: string, limit: number) => (text.length <= limit ? text : `${text.slice(0, limit - 3).trimEnd()}...`);

export function fullArtifactsBlock(tasks: readonly Task[], metadata: JsonObject, budget = 9000): ContextBlock {
  const artifacts = configuredArtifacts(metadata);
  const lines = ["[ARTIFACTS]"];
  if (artifacts.length === 0) lines.push("No artifacts (boards, charts, or registers) are configured for this project yet.");
  for (const artifact of artifacts) {
    lines.push(`— ${artifact.title} (${artifact.type.replace(/_/g, " ")})`);
    if (artifact.description.trim()) lines.push(cut(artifact.description.trim(), 360));
  }
  if (tasks.length > 0) {
    const counts = new Map<string, number>();
    for (const task of tasks) counts.set(statusLabel(task), (counts.get(statusLabel(task)) ?? 0) + 1);
    lines.push("", "Tasks (workspace):");
    for (const [label, count] of [...counts].sort(([a], [b]) => a.localeCompare(b))) lines.push(`• ${label}: ${count}`);
    lines.push(`Total tasks: ${tasks.length}`, "", "Task titles (sample):");
    for (const task of tasks.slice(0, 28)) lines.push(`• ${cut(task.title, 140)} (${statusLabel(task)})`);
    if (tasks.length > 28) lines.push(`• …and ${tasks.length - 28} more`);
  } else {
    lines.push("", "No tasks in this project workspace yet.");
  }
  return { source: "artifacts", title: "Artifacts and Tasks", content: cutKeepingLines(lines.join("\n"), budget) };
}

function taskLine(prefix: string, task: Task): string {
  const due = task.dueDate ? ` · due ${task.dueDate}` : "";
  const owner = task.owner.trim() ? ` · ${task.owner.trim()}` : "";
  return `${prefix}: ${task.title} (${statusLabel(task)}${due}${owner})`;
}

const selectorTitles: Record<string, string> = {
  completion_rate: "Delivery Status",
  blocked: "Blocked Work",
  overdue: "Overdue Work",
  upcoming_milestones: "Upcoming Milestones",
  recent_changes: "Recent Changes",
  owners_waiting: "Owners Waiting",
  stale_items: "Stale Work",
  priority_focus: "Priority Focus",
};

export function overdueTasks(tasks: readonly Task[], now: number): Task[] {
  return tasks.filter((task) => isOpen(task) && timeOf(task.dueDate) < now).sort((a, b) => timeOf(a.dueDate) - timeOf(b.dueDate));
}

function selectorLines(selector: string, tasks: readonly Task[], now: number): string[] {
  const open = tasks.filter(isOpen);
  const lines = (prefix: string, picked: readonly Task[]) => picked.slice(0, 5).map((task) => taskLine(prefix, task));
  switch (selector) {
    case "blocked":
      return lines("Blocked", tasks.filter((task) => task.status === "blocked"));
    case "overdue":
      return lines("Overdue", overdueTasks(tasks, now));
    case "upcoming_milestones":
      return lines("Due soon", open
        .filter((task) => timeOf(task.dueDate) >= now && timeOf(task.dueDate) <= now + 14 * day)
        .sort((a, b) => timeOf(a.dueDate) - timeOf(b.dueDate)));
    case "recent_changes":
      return lines("Updated", tasks
        .filter((task) => timeOf(task.updatedAt) >= now - 7 * day)
        .sort((a, b) => timeOf(b.updatedAt) - timeOf(a.updatedAt)));
    case "owners_waiting":
      return tasks.filter((task) => task.status === "blocked" && task.owner.trim() !== "").slice(0, 5)
        .map((task) => `${task.owner.trim()}: ${task.title}`);
    case "stale_items":
      return lines("Stale", open
        .filter((task) => timeOf(task.updatedAt) < now - 14 * day)
        .sort((a, b) => timeOf(a.updatedAt) - timeOf(b.updatedAt)));
    case "priority_focus":
      return lines("Priority", byPriority(open));
    default:
      return [];
  }
}

function deliveryStatus(tasks: readonly Task[], metadata: JsonObject, now: number): string {
  const active = tasks.filter((task) => task.status !== "cancelled");
  const done = active.filter((task) => task.status === "done").length;
  const percent = active.length === 0 ? 0 : Math.round((done / active.length) * 100);
  const blocked = tasks.filter((task) => task.status === "blocked").length;
  return `${percent}% of active tasks are complete. ${blocked} blocked, ${overdueTasks(tasks, now).length} overdue, `
    + `${configuredArtifacts(metadata).length} configured artifacts.`;
}

export function retrieveArtifacts(request: {
  mode: "smart" | "full";
  selectors: readonly string[];
  tasks: readonly Task[];
  metadata: JsonObject;
  budget?: number;
  now?: number;
}): ContextBlock[] {
  if (request.mode === "full") return [fullArtifactsBlock(request.tasks, request.metadata, request.budget)];
  const now = request.now ?? Date.now();
  return request.selectors.flatMap((selector): ContextBlock[] => {
    const title = selectorTitles[selector];
    if (!title) return [];
    const content = selector === "completion_rate"
      ? deliveryStatus(request.tasks, request.metadata, now)
      : selectorLines(selector, request.tasks, now).join("\n");
    if (!content) return [];
    return [{ source: "artifacts", title, content: cutKeepingLines(content, request.budget ?? 9000), metadata: { selector } }];
  });
}
