// How the home page ranks projects by recent activity and which ones it flags
// as needing attention: activity counts over the last 14 days of the history
// catalogue, the needs-attention window, its text and the explanation shown.
import type { Project, Task } from "../../data";
import { formatActivityTimestamp } from "../../components";
import type { HistoryEntry } from "../../stores/history-types";
import { dayMs, isOpenTask, needsAttentionWindowStart } from "./task-buckets";

export const recentActivityDays = 14;

export interface ProjectActivitySummary {
  project: Project;
  openTasks: number;
  completedTasks: number;
  totalTasks: number;
  completionRate: number;
  lastActivityAt: string;
  recentActivityCount: number;
}

const parsed = (timestamp: string | null | undefined) => {
  const ms = timestamp ? Date.parse(timestamp) : NaN;
  return Number.isFinite(ms) ? ms : null;
};

export function rankProjectActivity(
  projects: readonly Project[],
  tasks: readonly Task[],
  history: readonly HistoryEntry[],
  now: number = Date.now(),
): ProjectActivitySummary[] {
  const recentStart = now - recentActivityDays * dayMs;
  const summaries = new Map<string, ProjectActivitySummary>();
  for (const project of projects) {
    const own = tasks.filter((task) => task.projectId === project.id);
    const done = own.filter((task) => task.status === "done").length;
    summaries.set(project.id, {
      project,
      completedTasks: done,
      openTasks: own.filter(isOpenTask).length,
      totalTasks: own.length,
      completionRate: own.length ? Math.round((done / own.length) * 100) : 0,
      lastActivityAt: project.updatedAt,
      recentActivityCount: 0,
    });
  }
  for (const entry of history) {
    const summary = entry.projectId ? summaries.get(entry.projectId) : undefined;
    const time = parsed(entry.timestamp);
    if (!summary || time === null) continue;
    const last = parsed(summary.lastActivityAt);
    if (last === null || time > last) summary.lastActivityAt = entry.timestamp;
    if (time >= recentStart) summary.recentActivityCount += 1;
  }
  return [...summaries.values()].sort(
    (left, right) =>
      right.recentActivityCount - left.recentActivityCount ||
      (parsed(right.project.updatedAt) ?? 0) - (parsed(left.project.updatedAt) ?? 0),
  );
}

export interface AttentionWindow {
  amount: number;
  unit: string;
}

export function findNeedsAttentionProjects(
  ranked: readonly ProjectActivitySummary[],
  window: AttentionWindow,
  dismissedIds: readonly string[],
  now: number = Date.now(),
): ProjectActivitySummary[] {
  const start = needsAttentionWindowStart(window.amount, window.unit, now);
  return ranked.filter((summary) => {
    if (dismissedIds.includes(summary.project.id)) return false;
    const last = parsed(summary.lastActivityAt);
    return last === null || last < start;
  });
}

export function clampWindowAmount(value: unknown): number {
  const amount = typeof value === "number" ? Math.trunc(value) : Number.parseInt(String(value), 10);
  return Number.isFinite(amount) ? Math.min(999, Math.max(1, amount)) : 1;
}

export function formatNeedsAttentionWindow(window: AttentionWindow): string {
  const amount = clampWindowAmount(window.amount);
  return `${amount} ${amount === 1 ? window.unit.replace(/s$/, "") : window.unit}`;
}

export function explainNeedsAttention(lastActivityAt: string | null | undefined, window: AttentionWindow): string {
  const text = formatNeedsAttentionWindow(window);
  if (!lastActivityAt)
    return `No recorded activity yet. This project will stay flagged until it sees activity within the last ${text}.`;
  if (parsed(lastActivityAt) === null) {
    return `Recent activity could not be verified. This project is being treated as inactive beyond the last ${text}.`;
  }
  return `Last activity was ${formatActivityTimestamp(lastActivityAt)}. This project has not been touched within the last ${text}.`;
}

const priorityWeight: Record<string, number> = { critical: 4, high: 3, medium: 2, low: 1 };

// Open tasks by priority, ties in delivered order; the first four.
export function priorityTasks(openTasks: readonly Task[]): Task[] {
  return [...openTasks]
    .sort((left, right) => (priorityWeight[right.priority] ?? 0) - (priorityWeight[left.priority] ?? 0))
    .slice(0, 4);
}
