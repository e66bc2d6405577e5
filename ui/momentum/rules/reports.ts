// The in-app reports: built only from the project's tasks, its progression
// events and its profile. Windows and period keys count in UTC, so a report
// of a period is the same on every computer. A task whose metadata names it a
// risk is a risk; "open" means any status other than done.
import type { Project, Task } from "../../data";
import type { ProgressionEvent, ProgressionProfile } from "../types";
import { dayMs } from "./calendar";

export const reportKinds = [
  "weekly_summary",
  "risk_watchlist_digest",
  "monthly_progress_report",
  "momentum_score_breakdown",
  "milestone_forecast",
  "completion_eta_snapshot",
] as const;

export interface GeneratedReport {
  periodKey: string;
  title: string;
  summary: string;
  payload: Record<string, unknown>;
}

export function reportPeriodKey(kind: string, now: Date): string {
  if (kind === "monthly_progress_report") return `${now.getUTCFullYear()}-${now.getUTCMonth() + 1}`;
  return `${kind}:${new Date(now.getTime() - 7 * dayMs).toISOString().slice(0, 10)}`;
}

const isRisk = (task: Task) => task.metadata.workItemType === "risk";
const isOpen = (task: Task) => task.status !== "done";
const isOverdue = (task: Task, nowIso: string) =>
  isOpen(task) && typeof task.dueDate === "string" && task.dueDate !== "" && task.dueDate < nowIso;
const completedSince = (task: Task, since: string) =>
  task.status === "done" && typeof task.completedAt === "string" && task.completedAt >= since;

export function suggestedFocus(tasks: readonly Task[], nowIso: string): string {
  const open = tasks.filter(isOpen);
  if (open.some((task) => isOverdue(task, nowIso))) return "Clear overdue work to stabilize momentum.";
  if (open.some((task) => task.priority === "high" || task.priority === "critical"))
    return "Advance the highest-priority open items next.";
  if (open.some(isRisk)) return "Review active risks and keep mitigations moving.";
  return "Keep execution steady and protect the current streak.";
}

export function generateReport(
  kind: string,
  project: Project,
  profile: ProgressionProfile,
  tasks: readonly Task[],
  events: readonly ProgressionEvent[],
  now: Date,
): GeneratedReport {
  const nowIso = now.toISOString();
  const weekStart = new Date(now.getTime() - 7 * dayMs).toISOString();
  const monthStart = new Date(now.getTime() - 30 * dayMs).toISOString();
  const weekEnd = new Date(now.getTime() + 7 * dayMs).toISOString();
  const name = project.name;
  const periodKey = reportPeriodKey(kind, now);
  const open = tasks.filter(isOpen);
  const overdue = open.filter((task) => isOverdue(task, nowIso));
  const risks = tasks.filter(isRisk);
  const byDueDate = (left: Task, right: Task) =>
    left.dueDate! < right.dueDate! ? -1 : left.dueDate! > right.dueDate! ? 1 : 0;

  if (kind === "weekly_summary") {
    const windowEvents = events.filter((event) => event.occurredAt >= weekStart);
    const tasksCompleted = tasks.filter((task) => !isRisk(task) && completedSince(task, weekStart)).length;
    const risksResolved = risks.filter((task) => completedSince(task, weekStart)).length;
    const progressGained = windowEvents
      .filter((event) => event.status === "awarded")
      .reduce((sum, event) => sum + event.awardedXp, 0);
    const upcomingDueItems = open
      .filter((task) => typeof task.dueDate === "string" && task.dueDate >= weekStart && task.dueDate <= weekEnd)
      .slice(0, 5)
      .map((task) => task.title);
    return {
      periodKey,
      title: `${name} Weekly Summary`,
      summary: `${tasksCompleted} tasks completed, ${progressGained} XP gained, ${risksResolved} risks resolved.`,
      payload: {
        tasksCompleted,
        whatChanged: windowEvents.length,
        risksAdded: risks.filter((task) => task.createdAt >= weekStart).length,
        risksResolved,
        progressGained,
        streakDays: profile.streakDays,
        upcomingDueItems,
        suggestedFocus: suggestedFocus(tasks, nowIso),
      },
    };
  }
  if (kind === "risk_watchlist_digest") {
    const openRisks = risks.filter(isOpen);
    const overdueMitigations = openRisks.filter((task) => isOverdue(task, nowIso)).map((task) => task.title);
    const changes = events.filter(
      (event) =>
        event.occurredAt >= weekStart && (event.action === "risk_reduced" || event.action === "task_completed"),
    ).length;
    return {
      periodKey,
      title: `${name} Risk Watchlist Digest`,
      summary: `${openRisks.length} open risks, ${overdueMitigations.length} overdue mitigations, ${changes} risk-related changes.`,
      payload: {
        openRisks: openRisks.slice(0, 5).map((task) => ({
          title: task.title,
          dueDate: task.dueDate,
          rating: typeof task.metadata.initialRiskRating === "string" ? task.metadata.initialRiskRating : "Unrated",
        })),
        overdueMitigations,
        residualRatingChanges: changes,
      },
    };
  }
  if (kind === "monthly_progress_report") {
    const completed = tasks.filter((task) => completedSince(task, monthStart));
    return {
      periodKey,
      title: `${name} Monthly Progress Report`,
      summary: `${completed.length} work items completed this month with ${overdue.length} overdue items still open.`,
      payload: {
        completedTasks: completed.length,
        openTasks: open.length,
        overdueTasks: overdue.length,
        currentLevel: profile.level,
        prestige: profile.prestige,
        wins: completed.slice(0, 5).map((task) => task.title),
      },
    };
  }
  if (kind === "momentum_score_breakdown") {
    const completionScore = Math.min(100, 8 * tasks.filter((task) => task.status === "done").length);
    const streakScore = Math.min(100, 4 * profile.streakDays);
    const riskDrag = Math.min(100, 7 * risks.length);
    const momentumScore = Math.min(
      100,
      Math.max(0, completionScore + streakScore / 2 - riskDrag / 3 - 8 * overdue.length),
    );
    return {
      periodKey,
      title: `${name} Momentum Score Breakdown`,
      summary: `Momentum score ${momentumScore}/100 with streak ${profile.streakDays} and ${overdue.length} overdue items.`,
      payload: { momentumScore, completionScore, streakScore, riskDrag, overdueItems: overdue.length },
    };
  }
  if (kind === "milestone_forecast") {
    const milestones = open
      .filter((task) => typeof task.dueDate === "string" && task.dueDate !== "")
      .sort(byDueDate)
      .slice(0, 5)
      .map((task) => ({ dueDate: task.dueDate, title: task.title }));
    return {
      periodKey,
      title: `${name} Milestone Forecast`,
      summary: `${milestones.length} upcoming dated items in the current forecast window.`,
      payload: { milestones, suggestedFocus: suggestedFocus(tasks, nowIso) },
    };
  }
  const completedLast30Days = tasks.filter((task) => completedSince(task, monthStart)).length;
  const dailyVelocity = completedLast30Days / 30;
  const etaDays = dailyVelocity > 0 ? Math.ceil(open.length / dailyVelocity) : null;
  // With no open work left the estimate is 0 days, which is not "about 0 days
  // away": the report then says there is nothing to estimate.
  const summary =
    etaDays !== null && etaDays >= 1
      ? `At the current pace, open work trends toward completion in about ${etaDays} days.`
      : "Not enough recent completions yet to estimate an ETA.";
  return {
    periodKey,
    title: `${name} Completion ETA Snapshot`,
    summary,
    payload: { completedLast30Days, dailyVelocity, etaDays, openTasks: open.length },
  };
}
