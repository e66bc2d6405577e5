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
const priorityRank = (task: Task) =>
  (({ critical: 4, high: 3, medium: 2 }) as Record<string, number>)[task.priority] ?? 1;

export function byPriority(tasks: readonly Task[]): Task[] {
  return [...tasks].sort((a, b) => priorityRank(b) - priorityRank(a));
}

// What every send works out of a project's tasks the same way whatever it
// asks: the open ones in the orders the selectors read them, the counts. The
// list is the one the project's context query answered, so a change of the
// tasks arrives as a new list and is worked out again; only the comparisons
// with the time of the send are left to each send. The sorts are stable, so
// a range of a sorted list holds its tasks in the order a sort of just those
// tasks gives.
interface TaskFacts {
  open: Task[];
  openByPriority: Task[];
  blocked: Task[];
  // Open tasks with a due date, earliest first.
  openByDue: Task[];
  // Open tasks with an update time, oldest first.
  openByUpdated: Task[];
  // Tasks with an update time, newest first.
  byUpdatedNewest: Task[];
  activeCount: number;
  doneCount: number;
  statusCounts: [string, number][];
}

const factsOfTasks = new WeakMap<readonly Task[], TaskFacts>();

function taskFacts(tasks: readonly Task[]): TaskFacts {
  const known = factsOfTasks.get(tasks);
  if (known) return known;
  const open = tasks.filter(isOpen);
  const withTime = (list: readonly Task[], time: (task: Task) => number) =>
    list.filter((task) => !Number.isNaN(time(task)));
  const due = (task: Task) => timeOf(task.dueDate);
  const updated = (task: Task) => timeOf(task.updatedAt);
  const counts = new Map<string, number>();
  for (const task of tasks) counts.set(statusLabel(task), (counts.get(statusLabel(task)) ?? 0) + 1);
  const active = tasks.filter((task) => task.status !== "cancelled");
  const facts: TaskFacts = {
    open,
    openByPriority: byPriority(open),
    blocked: tasks.filter((task) => task.status === "blocked"),
    openByDue: withTime(open, due).sort((a, b) => due(a) - due(b)),
    openByUpdated: withTime(open, updated).sort((a, b) => updated(a) - updated(b)),
    byUpdatedNewest: withTime(tasks, updated).sort((a, b) => updated(b) - updated(a)),
    activeCount: active.length,
    doneCount: active.filter((task) => task.status === "done").length,
    statusCounts: [...counts].sort(([a], [b]) => a.localeCompare(b)),
  };
  factsOfTasks.set(tasks, facts);
  return facts;
}

// The open tasks in priority order, most important first.
export function openTasksByPriority(tasks: readonly Task[]): readonly Task[] {
  return taskFacts(tasks).openByPriority;
}

const cut = (text: string, limit: number) => (text.length <= limit ? text : `${text.slice(0, limit - 3).trimEnd()}...`);

export function fullArtifactsBlock(tasks: readonly Task[], metadata: JsonObject, budget = 9000): ContextBlock {
  const artifacts = configuredArtifacts(metadata);
  const lines = ["[ARTIFACTS]"];
  if (artifacts.length === 0)
    lines.push("No artifacts (boards, charts, or registers) are configured for this project yet.");
  for (const artifact of artifacts) {
    lines.push(`— ${artifact.title} (${artifact.type.replace(/_/g, " ")})`);
    if (artifact.description.trim()) lines.push(cut(artifact.description.trim(), 360));
  }
  if (tasks.length > 0) {
    lines.push("", "Tasks (workspace):");
    for (const [label, count] of taskFacts(tasks).statusCounts) lines.push(`• ${label}: ${count}`);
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

// How many tasks lead a sorted list for which `holds` is true, where `holds`
// is true up to some task of the list and false from there on.
function leadingRun(sorted: readonly Task[], holds: (task: Task) => boolean): number {
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (holds(sorted[middle]!)) low = middle + 1;
    else high = middle;
  }
  return low;
}

export function overdueTasks(tasks: readonly Task[], now: number): Task[] {
  const { openByDue } = taskFacts(tasks);
  return openByDue.slice(
    0,
    leadingRun(openByDue, (task) => timeOf(task.dueDate) < now),
  );
}

function selectorLines(selector: string, tasks: readonly Task[], now: number): string[] {
  const facts = taskFacts(tasks);
  const lines = (prefix: string, picked: readonly Task[]) => picked.slice(0, 5).map((task) => taskLine(prefix, task));
  switch (selector) {
    case "blocked":
      return lines("Blocked", facts.blocked);
    case "overdue":
      return lines("Overdue", overdueTasks(tasks, now));
    case "upcoming_milestones": {
      const from = leadingRun(facts.openByDue, (task) => timeOf(task.dueDate) < now);
      const to = leadingRun(facts.openByDue, (task) => timeOf(task.dueDate) <= now + 14 * day);
      return lines("Due soon", facts.openByDue.slice(from, to));
    }
    case "recent_changes":
      return lines(
        "Updated",
        facts.byUpdatedNewest.slice(
          0,
          leadingRun(facts.byUpdatedNewest, (task) => timeOf(task.updatedAt) >= now - 7 * day),
        ),
      );
    case "owners_waiting":
      return facts.blocked
        .filter((task) => task.owner.trim() !== "")
        .slice(0, 5)
        .map((task) => `${task.owner.trim()}: ${task.title}`);
    case "stale_items":
      return lines(
        "Stale",
        facts.openByUpdated.slice(
          0,
          leadingRun(facts.openByUpdated, (task) => timeOf(task.updatedAt) < now - 14 * day),
        ),
      );
    case "priority_focus":
      return lines("Priority", facts.openByPriority);
    default:
      return [];
  }
}

function deliveryStatus(tasks: readonly Task[], metadata: JsonObject, now: number): string {
  const { activeCount, doneCount, blocked } = taskFacts(tasks);
  const percent = activeCount === 0 ? 0 : Math.round((doneCount / activeCount) * 100);
  return (
    `${percent}% of active tasks are complete. ${blocked.length} blocked, ${overdueTasks(tasks, now).length} overdue, ` +
    `${configuredArtifacts(metadata).length} configured artifacts.`
  );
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
    const content =
      selector === "completion_rate"
        ? deliveryStatus(request.tasks, request.metadata, now)
        : selectorLines(selector, request.tasks, now).join("\n");
    if (!content) return [];
    return [
      { source: "artifacts", title, content: cutKeepingLines(content, request.budget ?? 9000), metadata: { selector } },
    ];
  });
}
