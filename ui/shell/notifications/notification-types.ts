// The records of the notification engine: the cards it makes, where activating
// a card leads, and the per-project and workspace-wide facts it is given.
import type { InsightPanel } from "../../routing";

export type NotificationKind =
  | "sync_error"
  | "tasks_due"
  | "tasks_blocked"
  | "progress_due"
  | "news_due"
  | "trends_ready"
  | "recommendations_ready"
  | "kb_empty"
  | "planning_missing"
  | "artifacts_missing"
  | "project_setup"
  | "planning_stale"
  | "insights_stale"
  | "project_stale"
  | "tasks_due_soon"
  | "update_available"
  | "opportunity"
  | "caught_up";

export type NotificationCategory = "tasks" | "insights" | "setup" | "system" | "tip";
export type NotificationTone = "warning" | "info" | "neutral";
export type NotificationScope = "project" | "global";
export type NotificationSection = "planning" | "knowledge" | "actions";

export type NotificationTarget =
  | { kind: "about" }
  | { kind: "account-sync" }
  | { kind: "insights"; panel?: InsightPanel }
  | { kind: "planning"; frameworkId?: string }
  | { kind: "section"; section?: NotificationSection }
  | { kind: "artifact"; artifactId?: string };

export interface NotificationCard {
  id: string;
  kind: NotificationKind;
  tier: number;
  category: NotificationCategory;
  tone: NotificationTone;
  title: string;
  headline: string;
  body: string;
  cta: string;
  countLabel: string;
  dismissKey: string;
  insightPanel: InsightPanel;
  navigationTarget: NotificationTarget;
  opportunityId?: string;
  projectId: string | null;
  projectName: string | null;
  scope: NotificationScope;
  triggeredAt: string;
  unread: boolean;
}

export type OpportunitySeverity = "warning" | "notice" | "info";

export interface OpportunityCandidate {
  id: string;
  title: string;
  body: string;
  severity: OpportunitySeverity | string;
  link?: NotificationTarget;
}

export interface StalePlanningNarrative {
  narrativeId: string;
  frameworkId: string;
  title: string;
  updatedAt: string;
  daysOld: number;
}

export interface ProjectNotificationSummary {
  projectId: string;
  projectName: string;
  overdueTaskCount: number;
  blockedTaskCount: number;
  dueSoonTaskCount: number;
  earliestOverdueDueDate: string | null;
  progressUnreadCount: number;
  trendsUnreadCount: number;
  recommendationUnreadCount: number;
  newsFeedNeedsAttention: boolean;
  newsFeedLastVisitedAt: string | null;
  newsFeedDaysSinceReview: number | null;
  knowledgeItemCount: number;
  planningNarrativeCount: number;
  actionItemCount: number;
  hasProjectDescription: boolean;
  stalePlanningNarratives: StalePlanningNarrative[];
  progressGenerationLastAt: string | null;
  analysisGenerationLastAt: string | null;
  isProjectStale: boolean;
  projectStaleDays: number | null;
  projectUpdatedAt: string;
  opportunityCandidates: OpportunityCandidate[];
  // False while the part of the workspace that holds the project's planning,
  // or its insight panels, is not part of this build: its facts are then
  // unknown rather than empty, and no card is made from them.
  planningTracked?: boolean;
  insightsTracked?: boolean;
}

export interface GlobalNotificationSignals {
  syncError: boolean;
  syncCheckedAt: string;
  updateAvailable: boolean;
  updateVersion: string | null;
  updateCheckedAt: string;
}

export interface BuildNotificationsInput {
  globalSignals?: GlobalNotificationSignals | null;
  includeProjectBadge: boolean;
  insightPanelOrder: readonly InsightPanel[];
  notificationSummaries: readonly ProjectNotificationSummary[];
  now?: string;
}
