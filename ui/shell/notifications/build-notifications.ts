// The notification engine: from a snapshot of every project's state and the
// workspace-wide signals it builds the ordered, capped list of cards. Pure: it
// reads no storage and keeps no state. Tiers 1 and 2 are never cut; at most
// eight cards survive otherwise, with at most two tips in the whole list.
import type { InsightPanel } from "../../routing";
import { buildNotificationCard, caughtUpCardId, type NotificationCardInput } from "./notification-card";
import type {
  BuildNotificationsInput,
  GlobalNotificationSignals,
  NotificationCard,
  NotificationKind,
  OpportunityCandidate,
  ProjectNotificationSummary,
} from "./notification-types";

export const dayMs = 86_400_000;
export const staleWindowDays = 14;
const staleWarningDays = staleWindowDays * 2;
const maxCards = 8;
const maxOpportunityCards = 2;
const maxOpportunityCardsPerProject = 2;
const opportunityBodyLength = 160;

export const defaultInsightPanelOrder: readonly InsightPanel[] = ["progress", "news-feed", "trends", "recommendations"];

type ProjectCardInput = Omit<NotificationCardInput, "projectId" | "projectName">;

function workspaceCards(signals: GlobalNotificationSignals): NotificationCard[] {
  const cards: NotificationCard[] = [];
  const global = { projectId: null, projectName: null, scope: "global", insightPanel: "recommendations" } as const;
  if (signals.syncError) {
    cards.push(
      buildNotificationCard({
        ...global,
        kind: "sync_error",
        id: "global:sync-error",
        dismissKey: `sync-error:${signals.syncCheckedAt}`,
        navigationTarget: { kind: "account-sync" },
        tone: "warning",
        triggeredAt: signals.syncCheckedAt,
      }),
    );
  }
  if (signals.updateAvailable) {
    const version = signals.updateVersion?.trim() || null;
    cards.push(
      buildNotificationCard({
        ...global,
        kind: "update_available",
        id: "global:update-available",
        dismissKey: `update:${version ?? "unknown"}`,
        headline: version ? `Tavorin ${version} ready` : "Update available",
        navigationTarget: { kind: "about" },
        tone: "info",
        triggeredAt: signals.updateCheckedAt,
        unread: false,
      }),
    );
  }
  return cards;
}

const countTone = (count: number) => (count >= 3 ? "warning" : "info");

// Progress notes and the project analysis want a run at all, then a refresh
// once their last run is two weeks old.
function staleInsightCard(
  label: string,
  lastRunAt: string | null,
  idSuffix: string,
  keyPrefix: string,
  panel: InsightPanel,
  prefix: string,
  now: string,
): ProjectCardInput | null {
  const lastRunMs = lastRunAt ? Date.parse(lastRunAt) : Number.NaN;
  const base = {
    kind: "insights_stale" as const,
    id: prefix + idSuffix,
    insightPanel: panel,
    navigationTarget: { kind: "insights" as const, panel },
    unread: false,
  };
  if (!lastRunAt || !Number.isFinite(lastRunMs)) {
    return {
      ...base,
      dismissKey: `${keyPrefix}:never`,
      headline: `Run ${label}`,
      bodyOverride: `${label} has not been generated yet. Running it once establishes a baseline.`,
      tone: "neutral",
      triggeredAt: now,
    };
  }
  const days = Math.floor((Date.now() - lastRunMs) / dayMs);
  if (days < staleWindowDays) return null;
  return {
    ...base,
    dismissKey: `${keyPrefix}:${lastRunAt}`,
    headline: `Refresh ${label}`,
    bodyOverride: `Last run was ${days} days ago. Refreshing helps catch drift.`,
    tone: days >= staleWarningDays ? "warning" : "neutral",
    triggeredAt: lastRunAt,
  };
}

function projectCards(summary: ProjectNotificationSummary, prefix: string, now: string): NotificationCard[] {
  const inputs: ProjectCardInput[] = [];
  const actions = { kind: "section", section: "actions" } as const;
  const planning = { kind: "section", section: "planning" } as const;
  const s = summary;
  const insights = s.insightsTracked !== false;
  const planningKnown = s.planningTracked !== false;
  if (s.overdueTaskCount > 0) {
    inputs.push({
      kind: "tasks_due",
      count: s.overdueTaskCount,
      id: `${prefix}tasks-due`,
      dismissKey: `tasks-overdue:${s.overdueTaskCount}`,
      insightPanel: "progress",
      navigationTarget: actions,
      tone: "warning",
      triggeredAt: s.earliestOverdueDueDate ?? now,
    });
  }
  if (s.blockedTaskCount > 0) {
    inputs.push({
      kind: "tasks_blocked",
      count: s.blockedTaskCount,
      id: `${prefix}tasks-blocked`,
      dismissKey: `tasks-blocked:${s.blockedTaskCount}`,
      insightPanel: "progress",
      navigationTarget: actions,
      tone: "warning",
      triggeredAt: now,
    });
  }
  if (insights && s.progressUnreadCount > 0) {
    inputs.push({
      kind: "progress_due",
      count: s.progressUnreadCount,
      id: `${prefix}progress`,
      dismissKey: `progress:${s.progressUnreadCount}`,
      insightPanel: "progress",
      navigationTarget: { kind: "insights", panel: "progress" },
      tone: countTone(s.progressUnreadCount),
      triggeredAt: now,
    });
  }
  if (insights && s.newsFeedNeedsAttention) {
    inputs.push({
      kind: "news_due",
      days: s.newsFeedDaysSinceReview,
      id: `${prefix}news-feed`,
      dismissKey: `news:${s.newsFeedLastVisitedAt ?? "never"}`,
      insightPanel: "news-feed",
      navigationTarget: { kind: "insights", panel: "news-feed" },
      tone: "neutral",
      triggeredAt: s.newsFeedLastVisitedAt ?? now,
      unread: false,
    });
  }
  if (insights && s.trendsUnreadCount > 0) {
    inputs.push({
      kind: "trends_ready",
      count: s.trendsUnreadCount,
      id: `${prefix}trends`,
      dismissKey: `trends:${s.trendsUnreadCount}`,
      insightPanel: "trends",
      navigationTarget: { kind: "insights", panel: "trends" },
      tone: countTone(s.trendsUnreadCount),
      triggeredAt: now,
    });
  }
  if (insights && s.recommendationUnreadCount > 0) {
    inputs.push({
      kind: "recommendations_ready",
      count: s.recommendationUnreadCount,
      id: `${prefix}recommendations`,
      dismissKey: `recommendations:${s.recommendationUnreadCount}`,
      insightPanel: "recommendations",
      navigationTarget: { kind: "insights", panel: "recommendations" },
      tone: countTone(s.recommendationUnreadCount),
      triggeredAt: now,
    });
  }
  const setup = { triggeredAt: now, unread: false } as const;
  if (s.knowledgeItemCount === 0) {
    inputs.push({
      ...setup,
      kind: "kb_empty",
      id: `${prefix}kb-empty`,
      dismissKey: "kb:0",
      insightPanel: "recommendations",
      navigationTarget: { kind: "section", section: "knowledge" },
      tone: "warning",
    });
  }
  if (planningKnown && s.planningNarrativeCount === 0) {
    inputs.push({
      ...setup,
      kind: "planning_missing",
      id: `${prefix}planning-missing`,
      dismissKey: "planning-missing:0",
      insightPanel: "recommendations",
      navigationTarget: planning,
      tone: "warning",
    });
  }
  if (s.actionItemCount === 0) {
    inputs.push({
      ...setup,
      kind: "artifacts_missing",
      id: `${prefix}artifacts-missing`,
      dismissKey: "artifacts:0",
      insightPanel: "progress",
      navigationTarget: actions,
      tone: "neutral",
    });
  }
  if (!s.hasProjectDescription) {
    inputs.push({
      ...setup,
      kind: "project_setup",
      id: `${prefix}project-setup`,
      dismissKey: `project-setup:${s.projectId}`,
      insightPanel: "recommendations",
      navigationTarget: planning,
      tone: "neutral",
    });
  }
  for (const narrative of planningKnown ? s.stalePlanningNarratives : []) {
    inputs.push({
      kind: "planning_stale",
      id: `${prefix}planning-stale:${narrative.narrativeId}`,
      dismissKey: `planning-stale:${narrative.narrativeId}:${narrative.daysOld}`,
      insightPanel: "recommendations",
      navigationTarget: { kind: "planning", frameworkId: narrative.frameworkId },
      headline: `Review “${narrative.title}”`,
      bodyOverride: `Last updated ${narrative.daysOld} days ago. Review assumptions and next steps.`,
      tone: narrative.daysOld >= staleWarningDays ? "warning" : "neutral",
      triggeredAt: narrative.updatedAt,
      unread: false,
    });
  }
  if (insights) {
    const progressStale = staleInsightCard(
      "Progress notes",
      s.progressGenerationLastAt,
      "insights-progress-stale",
      "insights-progress",
      "progress",
      prefix,
      now,
    );
    if (progressStale) inputs.push(progressStale);
    const analysisStale = staleInsightCard(
      "Project analysis",
      s.analysisGenerationLastAt,
      "insights-analysis-stale",
      "insights-analysis",
      "trends",
      prefix,
      now,
    );
    if (analysisStale) inputs.push(analysisStale);
  }
  if (s.isProjectStale) {
    inputs.push({
      kind: "project_stale",
      days: s.projectStaleDays,
      id: `${prefix}project-stale`,
      dismissKey: `project-stale:${s.projectUpdatedAt}`,
      insightPanel: "recommendations",
      navigationTarget: planning,
      tone: "neutral",
      triggeredAt: s.projectUpdatedAt,
      unread: false,
    });
  }
  if (s.dueSoonTaskCount > 0) {
    inputs.push({
      kind: "tasks_due_soon",
      count: s.dueSoonTaskCount,
      id: `${prefix}tasks-due-soon`,
      dismissKey: `tasks-due-soon:${s.dueSoonTaskCount}`,
      insightPanel: "progress",
      navigationTarget: actions,
      tone: "info",
      triggeredAt: now,
      unread: false,
    });
  }
  return inputs.map((input) => buildNotificationCard({ ...input, projectId: s.projectId, projectName: s.projectName }));
}

function sortCards(cards: NotificationCard[], panelOrder: readonly InsightPanel[]): NotificationCard[] {
  const panelRank = (panel: InsightPanel) => {
    const index = panelOrder.indexOf(panel);
    return index < 0 ? panelOrder.length : index;
  };
  return [...cards].sort(
    (a, b) =>
      a.tier - b.tier ||
      panelRank(a.insightPanel) - panelRank(b.insightPanel) ||
      (a.projectName ?? "").localeCompare(b.projectName ?? "") ||
      a.headline.localeCompare(b.headline),
  );
}

// A tip that repeats what a card already says is dropped.
const exactCoveringKinds: Readonly<Record<string, NotificationKind>> = {
  "knowledge-empty": "kb_empty",
  "planning-missing": "planning_missing",
  "artifacts-missing": "artifacts_missing",
  "tasks-blocked-summary": "tasks_blocked",
  "project-description": "project_setup",
};

function coveringKind(candidateId: string): NotificationKind | null {
  if (Object.hasOwn(exactCoveringKinds, candidateId)) return exactCoveringKinds[candidateId] ?? null;
  if (candidateId.startsWith("task-past-due-")) return "tasks_due";
  if (candidateId.startsWith("planning-stale-")) return "planning_stale";
  if (candidateId.startsWith("insights-progress") || candidateId.startsWith("insights-analysis"))
    return "insights_stale";
  return null;
}

const severityRank = (severity: string) => (severity === "warning" ? 0 : severity === "notice" ? 1 : 2);

// The few of one project's tips that could become cards: a large project has
// thousands of rules, and at most two of its tips are shown. A tip is passed
// over when a card already says what it says, so besides the first two that
// nothing covers, the first two of each covering kind are kept. In the order
// they would be picked in, which the cards' own sort keeps.
export function tipsThatCanShow<T extends Pick<OpportunityCandidate, "id" | "severity">>(
  candidates: readonly T[],
): T[] {
  const bySeverity: T[][] = [[], [], []];
  for (const candidate of candidates) bySeverity[severityRank(candidate.severity)]?.push(candidate);
  const seenByKind = new Map<NotificationKind | null, number>();
  const kept: T[] = [];
  for (const candidate of bySeverity.flat()) {
    const kind = coveringKind(candidate.id);
    const uncovered = seenByKind.get(null) ?? 0;
    // Past two that nothing covers, no later tip is ever picked.
    if (uncovered >= maxOpportunityCardsPerProject) break;
    const sameKind = kind ? (seenByKind.get(kind) ?? 0) : 0;
    if (uncovered + sameKind < maxOpportunityCardsPerProject) kept.push(candidate);
    seenByKind.set(kind, (seenByKind.get(kind) ?? 0) + 1);
  }
  return kept;
}

function opportunityCards(
  summaries: readonly ProjectNotificationSummary[],
  existing: readonly NotificationCard[],
  includeProjectBadge: boolean,
  now: string,
): NotificationCard[] {
  const pairs: { candidate: OpportunityCandidate; summary: ProjectNotificationSummary }[] = [];
  for (const summary of summaries) {
    for (const candidate of summary.opportunityCandidates) pairs.push({ candidate, summary });
  }
  pairs.sort(
    (a, b) =>
      severityRank(a.candidate.severity) - severityRank(b.candidate.severity) ||
      a.summary.projectName.localeCompare(b.summary.projectName),
  );
  const presentKinds = new Set(existing.map((card) => card.kind));
  const cards: NotificationCard[] = [];
  const perProject = new Map<string, number>();
  for (const { candidate, summary } of pairs) {
    if (cards.length >= maxOpportunityCards) break;
    const covering = coveringKind(candidate.id);
    if (covering && presentKinds.has(covering)) continue;
    const projectCount = perProject.get(summary.projectId) ?? 0;
    if (projectCount >= maxOpportunityCardsPerProject) continue;
    perProject.set(summary.projectId, projectCount + 1);
    const link = candidate.link;
    const prefix = includeProjectBadge ? `${summary.projectId}:` : "";
    cards.push(
      buildNotificationCard({
        kind: "opportunity",
        id: `${prefix}opportunity:${candidate.id}`,
        dismissKey: `opportunity:${candidate.id}`,
        headline: candidate.title,
        bodyOverride: candidate.body.slice(0, opportunityBodyLength),
        navigationTarget: link ?? { kind: "section", section: "planning" },
        insightPanel: link?.kind === "insights" && link.panel ? link.panel : "recommendations",
        opportunityId: candidate.id,
        tone: candidate.severity === "warning" ? "warning" : "neutral",
        triggeredAt: now,
        unread: false,
        projectId: summary.projectId,
        projectName: summary.projectName,
      }),
    );
  }
  return cards;
}

function capCards(sorted: readonly NotificationCard[]): NotificationCard[] {
  const kept = sorted.filter((card) => card.tier <= 2);
  for (const tiers of [[3, 4], [5]]) {
    for (const card of sorted) {
      if (kept.length >= maxCards) break;
      if (tiers.includes(card.tier)) kept.push(card);
    }
  }
  return kept;
}

function caughtUpCard(summaries: readonly ProjectNotificationSummary[], now: string): NotificationCard {
  const single = summaries.length === 1 ? summaries[0] : undefined;
  return buildNotificationCard({
    kind: "caught_up",
    id: caughtUpCardId,
    dismissKey: single ? `caught-up:${single.projectId || "none"}` : `caught-up:${summaries.length}`,
    projectId: single?.projectId ?? null,
    projectName: single?.projectName ?? null,
    navigationTarget: { kind: "insights", panel: "recommendations" },
    insightPanel: "recommendations",
    tone: "info",
    triggeredAt: now,
    unread: false,
  });
}

export function buildNotifications(input: BuildNotificationsInput): NotificationCard[] {
  const now = input.now ?? new Date().toISOString();
  const order = input.insightPanelOrder;
  const cards = input.globalSignals ? workspaceCards(input.globalSignals) : [];
  for (const summary of input.notificationSummaries) {
    cards.push(...projectCards(summary, input.includeProjectBadge ? `${summary.projectId}:` : "", now));
  }
  const sorted = sortCards(cards, order);
  const tips = opportunityCards(input.notificationSummaries, sorted, input.includeProjectBadge, now);
  const capped = capCards(sortCards([...sorted, ...tips], order));
  return capped.length > 0 ? capped : [caughtUpCard(input.notificationSummaries, now)];
}
