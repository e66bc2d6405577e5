// What the insights hub computes from the tasks and projects in its scope:
// the scored next moves, the week's momentum, what might slip, quick wins and
// the stored AI suggestions. Due dates are calendar days ("YYYY-MM-DD") of the
// user's zone, so "overdue" means a due day before today and a task due today
// stays "Due today" for its whole day, east and west of UTC alike.
import type { Project, Task } from "../../data";
import type { AiRecommendation } from "../../workspace/insights/ai-recommendations";
import { daysUntil, localDateKey, localDayOf, wholeDaysSince } from "../../workspace/insights/local-dates";

const dayMs = 86_400_000;

export const isOpenTask = (task: Task) => task.status !== "done" && task.status !== "cancelled";
export const isOverdue = (task: Task, now: Date) => isOpenTask(task) && (daysUntil(task.dueDate, now) ?? 0) < 0;

const scoreRank: Record<string, number> = { critical: 0, high: 1, medium: 2, low: 3 };
const orderRank = (priority: string) => scoreRank[priority] ?? 99;
// A workspace's thousands of tasks share a few hundred due days: each distinct
// text is read into a local day once per ranking.
function dueTimes(): (task: Task) => number {
  const known = new Map<string, number>();
  return (task) => {
    const text = task.dueDate ?? "";
    let time = known.get(text);
    if (time === undefined) {
      time = localDayOf(text)?.getTime() ?? Number.POSITIVE_INFINITY;
      known.set(text, time);
    }
    return time;
  };
}

// The first `count` items in the order of `compare`, as a stable sort would
// put them, without sorting the whole list: a workspace holds thousands of
// tasks and a card shows a handful. Each item's sort key is made once.
function firstInOrder<T, K>(
  items: readonly T[],
  count: number,
  keyOf: (item: T) => K,
  compare: (a: K, b: K) => number,
): T[] {
  const kept: Array<{ item: T; key: K }> = [];
  for (const item of items) {
    const key = keyOf(item);
    if (kept.length === count && compare(key, kept[kept.length - 1]!.key) >= 0) continue;
    let at = kept.length;
    while (at > 0 && compare(key, kept[at - 1]!.key) < 0) at -= 1;
    kept.splice(at, 0, { item, key });
    if (kept.length > count) kept.pop();
  }
  return kept.map((entry) => entry.item);
}

interface DueKey {
  task: Task;
  due: number;
}
// The order of `localeCompare`, from one collator instead of one per comparison.
const titleOrder = new Intl.Collator().compare;
const byDueThenTitle = (a: DueKey, b: DueKey) => a.due - b.due || titleOrder(a.task.title, b.task.title);

export function scoreNextMove(task: Task, now: Date): number {
  let score = isOverdue(task, now) ? 100 : 0;
  if (task.priority) score += Math.max(0, 30 - 8 * (scoreRank[task.priority] ?? 3));
  const days = daysUntil(task.dueDate, now);
  if (days !== null) score += days <= 0 ? 25 : days <= 2 ? 15 : days <= 7 ? 8 : 0;
  if (typeof task.impactScore === "number") score += 2 * task.impactScore;
  if (typeof task.effortPoints === "number") score += Math.max(0, 8 - 2 * task.effortPoints);
  if (!task.owner.trim()) score += 6;
  return score;
}

export function dueLabel(dueDate: string | null, now: Date): string | null {
  const days = daysUntil(dueDate, now);
  if (days === null) return null;
  if (days === 0) return "Due today";
  if (days === 1) return "Due tomorrow";
  if (days === -1) return "Due yesterday";
  if (days >= 2 && days <= 6) return `Due in ${days} days`;
  if (days <= -2 && days >= -6) return `${-days} days overdue`;
  return days >= 7 ? `Due in ${Math.round(days / 7)}w` : `${Math.round(-days / 7)}w overdue`;
}

export function relativeTime(iso: string | null | undefined, now: Date): string {
  const time = iso ? new Date(iso).getTime() : Number.NaN;
  const seconds = (now.getTime() - time) / 1000;
  if (Number.isNaN(seconds) || seconds < 45) return "just now";
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m ago`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3600)}h ago`;
  if (seconds < 7 * 86_400) return `${Math.floor(seconds / 86_400)}d ago`;
  if (seconds < 35 * 86_400) return `${Math.floor(seconds / (7 * 86_400))}w ago`;
  return new Date(time).toLocaleDateString();
}

export interface NextMove {
  task: Task;
  projectName: string;
  overdue: boolean;
  dueLabel: string | null;
  score: number;
  reason: string;
  outcome: string;
}

export const projectNameOf = (projects: readonly Project[], projectId: string) =>
  projects.find((project) => project.id === projectId)?.name || "Untitled project";

interface MoveKey extends DueKey {
  overdue: boolean;
  rank: number;
}

export function nextMoves(tasks: readonly Task[], projects: readonly Project[], now: Date, count = 3): NextMove[] {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const dueTime = dueTimes();
  const keyOf = (task: Task): MoveKey => {
    const due = dueTime(task);
    return { task, due, overdue: due < today, rank: orderRank(task.priority) };
  };
  const ordered = firstInOrder(
    tasks.filter(isOpenTask),
    count,
    keyOf,
    (a, b) => Number(b.overdue) - Number(a.overdue) || a.rank - b.rank || byDueThenTitle(a, b),
  );
  return ordered.map((task) => {
    const late = isOverdue(task, now);
    return {
      task,
      projectName: projectNameOf(projects, task.projectId),
      overdue: late,
      dueLabel: dueLabel(task.dueDate, now),
      score: scoreNextMove(task, now),
      reason: late
        ? "Past due and likely to slip other work"
        : task.priority === "critical" || task.priority === "high"
          ? "High-priority commitment with near-term impact"
          : "Best next available task to keep momentum",
      outcome: late ? "Reduces immediate schedule risk" : "Keeps planned momentum on track",
    };
  });
}

// The due date one day later, from the due day or today, as a calendar day.
export function deferredDueDate(task: Pick<Task, "dueDate">, now: Date): string {
  const from = localDayOf(task.dueDate) ?? new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return localDateKey(new Date(from.getFullYear(), from.getMonth(), from.getDate() + 1));
}

export interface Momentum {
  completedThisWeek: number;
  completedWeekBefore: number;
  inProgress: number;
  overdue: number;
  delta: number;
  trend: "rising" | "falling" | "flat";
  completionMix: number;
  overdueShare: number;
  nextActive: Task | null;
}

const isActive = (task: Task) => task.status === "in_progress" || task.status === "in_review";

export function momentumOf(tasks: readonly Task[], now: Date): Momentum {
  const ageOfCompletion = (task: Task) =>
    task.status === "done" && task.completedAt ? now.getTime() - new Date(task.completedAt).getTime() : Number.NaN;
  const thisWeek = tasks.filter((task) => ageOfCompletion(task) <= 7 * dayMs).length;
  const weekBefore = tasks.filter(
    (task) => ageOfCompletion(task) > 7 * dayMs && ageOfCompletion(task) <= 14 * dayMs,
  ).length;
  const inProgress = tasks.filter(isActive).length;
  const overdue = tasks.filter((task) => isOverdue(task, now)).length;
  const delta = thisWeek - weekBefore;
  const sum = Math.max(1, thisWeek + inProgress + overdue);
  return {
    completedThisWeek: thisWeek,
    completedWeekBefore: weekBefore,
    inProgress,
    overdue,
    delta,
    trend: delta > 0 ? "rising" : delta < 0 ? "falling" : "flat",
    completionMix: Math.min(1, thisWeek / sum),
    overdueShare: overdue / sum,
    nextActive: tasks.find(isActive) ?? null,
  };
}

export const trendLabels: Record<Momentum["trend"], string> = { rising: "Rising", falling: "Slowing", flat: "Steady" };

export const deltaText = (delta: number) =>
  delta === 0 ? "Same pace as last week" : delta > 0 ? `+${delta} vs last week` : `${delta} vs last week`;

export interface AttentionItem {
  id: string;
  severity: "critical" | "warning" | "info";
  title: string;
  detail: string;
  projectId?: string;
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;
const attentionLimit = 5;

export function attentionItems(tasks: readonly Task[], projects: readonly Project[], now: Date): AttentionItem[] {
  const items: AttentionItem[] = [];
  const open = tasks.filter(isOpenTask);
  const overdue = open.filter((task) => isOverdue(task, now));
  if (overdue.length) {
    items.push({
      id: "overdue-tasks",
      severity: "critical",
      title: `${plural(overdue.length, "overdue task")}`,
      detail: overdue.length === 1 ? overdue[0]!.title : "Items have slipped past their due dates",
    });
  }
  const thisWeek = open.filter((task) => {
    if (task.metadata.workItemType === "risk") return false;
    const days = daysUntil(task.dueDate, now);
    return days !== null && days >= 0 && days <= 7;
  });
  if (thisWeek.length) {
    items.push({
      id: "milestones-this-week",
      severity: "warning",
      title: `${plural(thisWeek.length, "milestone")} due this week`,
      detail: thisWeek.length === 1 ? thisWeek[0]!.title : "Plan reviews and check-ins now",
    });
  }
  for (const project of projects) {
    if (items.length >= attentionLimit) break;
    if (project.status !== "active") continue;
    const idle = wholeDaysSince(new Date(project.updatedAt).getTime(), now.getTime());
    if (idle > 6) {
      items.push({
        id: `stale-project-${project.id}`,
        severity: "warning",
        title: `${project.name} inactive for ${idle} days`,
        detail: "Drop a quick update or close out next steps",
        projectId: project.id,
      });
    }
  }
  const unowned = open.filter((task) => !task.owner.trim());
  if (items.length < attentionLimit && unowned.length) {
    items.push({
      id: "unassigned-items",
      severity: "info",
      title: `${plural(unowned.length, "item")} without an owner`,
      detail: "Assign someone to keep momentum",
    });
  }
  return items.slice(0, attentionLimit);
}

export function quickWins(tasks: readonly Task[], count = 5): Task[] {
  const small = (task: Task) =>
    task.metadata.difficulty === "easy" ||
    (typeof task.effortPoints === "number" && task.effortPoints > 0 && task.effortPoints <= 2) ||
    task.priority === "low";
  const dueTime = dueTimes();
  return firstInOrder(
    tasks.filter((task) => isOpenTask(task) && small(task)),
    count,
    (task): DueKey => ({ task, due: dueTime(task) }),
    byDueThenTitle,
  );
}

export const quickWinConfidence = (score: number) => (score >= 100 ? "High" : score >= 75 ? "Medium" : "Low");

export interface Opportunity extends AiRecommendation {
  projectId: string;
  projectName: string;
}

// Each project's stored items in project order; a title seen before (trimmed,
// any case) is shown only for the first project that has it.
export function opportunitiesOf(
  projects: readonly Project[],
  storedItems: (projectId: string) => readonly AiRecommendation[],
  count = 5,
): Opportunity[] {
  const taken = new Set<string>();
  const result: Opportunity[] = [];
  for (const project of projects) {
    for (const item of storedItems(project.id)) {
      const key = item.title.trim().toLowerCase();
      if (taken.has(key)) continue;
      taken.add(key);
      result.push({ ...item, projectId: project.id, projectName: project.name || "Untitled project" });
      if (result.length === count) return result;
    }
  }
  return result;
}
