// What the notification engine is told about one project, gathered from its
// loaded rows: task counts by bucket, planning narratives and their age,
// knowledge and artifact counts, the insight panels' signals and staleness.
import type { Document, Project, Task } from "../../data";
import { computeTaskBuckets, dayMs, dueDayOf } from "../home/task-buckets";
import { staleWindowDays } from "./build-notifications";
import type { InsightSignals } from "./insight-signals";
import type { OpportunityCandidate, ProjectNotificationSummary, StalePlanningNarrative } from "./notification-types";

export interface PlanningNarrativeFacts {
  id: string;
  frameworkId: string;
  title: string;
  updatedAt: string;
}

export interface ProjectFacts {
  project: Project;
  tasks: readonly Task[];
  noteCount: number;
  documents: readonly Pick<Document, "id">[];
  // Null while this build has no planning frameworks to read.
  narratives: readonly PlanningNarrativeFacts[] | null;
  insights: InsightSignals;
  opportunityCandidates: readonly OpportunityCandidate[];
  windowStartMs: number;
}

const wholeDaysSince = (ms: number, now: number) => Math.floor((now - ms) / dayMs);

export function projectArtifactCount(project: Pick<Project, "metadata">): number {
  const items = project.metadata.actionItems;
  return Array.isArray(items) ? items.length : 0;
}

// Thousands of overdue tasks share a few hundred due dates: each is read once.
function earliestOverdueDueDate(overdue: readonly Task[]): string | null {
  let earliest: { day: number; dueDate: string } | null = null;
  const seen = new Set<string>();
  for (const task of overdue) {
    const dueDate = task.dueDate;
    if (!dueDate || seen.has(dueDate)) continue;
    seen.add(dueDate);
    const day = dueDayOf(dueDate);
    if (day !== null && (!earliest || day < earliest.day)) earliest = { day, dueDate };
  }
  return earliest?.dueDate ?? null;
}

function staleNarratives(narratives: readonly PlanningNarrativeFacts[], now: number): StalePlanningNarrative[] {
  const stale: StalePlanningNarrative[] = [];
  for (const narrative of narratives) {
    const updated = Date.parse(narrative.updatedAt);
    if (!Number.isFinite(updated)) continue;
    const daysOld = wholeDaysSince(updated, now);
    if (daysOld >= staleWindowDays) {
      stale.push({
        narrativeId: narrative.id,
        frameworkId: narrative.frameworkId,
        title: narrative.title,
        updatedAt: narrative.updatedAt,
        daysOld,
      });
    }
  }
  return stale;
}

export function buildProjectNotificationSummary(
  facts: ProjectFacts,
  now: number = Date.now(),
): ProjectNotificationSummary {
  const { project, insights } = facts;
  const buckets = computeTaskBuckets(facts.tasks, now);
  const lastVisit = insights.newsFeedLastVisitedAt ? Date.parse(insights.newsFeedLastVisitedAt) : Number.NaN;
  const updated = Date.parse(project.updatedAt);
  const stale = project.status === "active" && Number.isFinite(updated) && updated < facts.windowStartMs;
  return {
    projectId: project.id,
    projectName: project.name,
    overdueTaskCount: buckets.overdueTasks.length,
    blockedTaskCount: buckets.blockedTasks.length,
    dueSoonTaskCount: buckets.dueSoonTasks.length,
    earliestOverdueDueDate: earliestOverdueDueDate(buckets.overdueTasks),
    progressUnreadCount: insights.progressUnreadCount,
    trendsUnreadCount: insights.trendsUnreadCount,
    recommendationUnreadCount: insights.recommendationUnreadCount,
    newsFeedNeedsAttention: insights.newsFeedNeedsAttention,
    newsFeedLastVisitedAt: insights.newsFeedLastVisitedAt,
    newsFeedDaysSinceReview: Number.isFinite(lastVisit) ? Math.max(1, wholeDaysSince(lastVisit, now)) : null,
    knowledgeItemCount: facts.documents.length + facts.noteCount,
    planningNarrativeCount: facts.narratives?.length ?? 0,
    actionItemCount: projectArtifactCount(project),
    hasProjectDescription: project.description.trim() !== "",
    stalePlanningNarratives: staleNarratives(facts.narratives ?? [], now),
    progressGenerationLastAt: insights.progressGenerationLastAt,
    analysisGenerationLastAt: insights.analysisGenerationLastAt,
    isProjectStale: stale,
    projectStaleDays: stale ? Math.max(1, wholeDaysSince(updated, now)) : null,
    projectUpdatedAt: project.updatedAt,
    opportunityCandidates: [...facts.opportunityCandidates],
    planningTracked: facts.narratives !== null,
    insightsTracked: insights.tracked,
  };
}
