// The task buckets shared by the home page and the notifications: open,
// completed, blocked, overdue, due soon, high priority and completed this week.
// Due dates count by local calendar day; a task without a parsable due date is
// never overdue or due soon.
import type { Task } from "../../data";

export const dayMs = 86_400_000;
const dueSoonDays = 7;

export interface TaskBuckets {
  openTasks: Task[];
  completedTasks: Task[];
  blockedTasks: Task[];
  overdueTasks: Task[];
  dueSoonTasks: Task[];
  highPriorityOpenTasks: Task[];
  completedThisWeekTasks: Task[];
}

export const localMidnight = (ms: number) => {
  const date = new Date(ms);
  date.setHours(0, 0, 0, 0);
  return date.getTime();
};

// The local midnight of a due date, or null when it does not parse. A plain
// date ("2026-03-10") is that day in local time, not UTC midnight.
export function dueDayOf(dueDate: string | null | undefined): number | null {
  const text = dueDate?.trim();
  if (!text) return null;
  const plain = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  const ms = plain ? new Date(Number(plain[1]), Number(plain[2]) - 1, Number(plain[3])).getTime() : Date.parse(text);
  return Number.isFinite(ms) ? localMidnight(ms) : null;
}

export const isOpenTask = (task: Task) => task.status !== "done" && task.status !== "cancelled";

export function computeTaskBuckets(tasks: readonly Task[], now: number = Date.now()): TaskBuckets {
  const today = localMidnight(now);
  const dueSoonEnd = today + dueSoonDays * dayMs;
  const weekStart = now - 7 * dayMs;
  const buckets: TaskBuckets = {
    openTasks: [],
    completedTasks: [],
    blockedTasks: [],
    overdueTasks: [],
    dueSoonTasks: [],
    highPriorityOpenTasks: [],
    completedThisWeekTasks: [],
  };
  // Thousands of tasks share a few hundred due dates; each is read once.
  const dueDays = new Map<string, number | null>();
  const dueDayOfTask = (task: Task) => {
    const text = task.dueDate ?? "";
    let dueDay = dueDays.get(text);
    if (dueDay === undefined) {
      dueDay = dueDayOf(text);
      dueDays.set(text, dueDay);
    }
    return dueDay;
  };
  for (const task of tasks) {
    const open = isOpenTask(task);
    if (task.status === "blocked") buckets.blockedTasks.push(task);
    if (task.status === "done") {
      buckets.completedTasks.push(task);
      const completedAt = Date.parse(task.completedAt ?? task.updatedAt);
      if (Number.isFinite(completedAt) && completedAt >= weekStart) buckets.completedThisWeekTasks.push(task);
    }
    if (!open) continue;
    buckets.openTasks.push(task);
    if (task.priority === "critical" || task.priority === "high") buckets.highPriorityOpenTasks.push(task);
    const dueDay = dueDayOfTask(task);
    if (dueDay === null) continue;
    if (dueDay < today) buckets.overdueTasks.push(task);
    else if (dueDay <= dueSoonEnd) buckets.dueSoonTasks.push(task);
  }
  return buckets;
}

export type WindowUnit = "days" | "weeks" | "months" | "years";

// Now minus n units in local calendar time, n at least 1.
export function needsAttentionWindowStart(amount: number, unit: WindowUnit | string, now: number = Date.now()): number {
  const n = Math.max(1, Math.round(Number.isFinite(amount) ? amount : 1));
  const date = new Date(now);
  if (unit === "days") date.setDate(date.getDate() - n);
  else if (unit === "months") date.setMonth(date.getMonth() - n);
  else if (unit === "years") date.setFullYear(date.getFullYear() - n);
  else date.setDate(date.getDate() - 7 * n);
  return date.getTime();
}
