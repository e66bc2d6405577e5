// The attention hook: loads every project's facts through the shared query
// cache, runs the notification engine, hides dismissed cards and counts the
// urgent ones. The root layout's invisible writer keeps the count in the app
// store; the notifications panel uses the same hook and shares the cache.
import { useDeferredValue, useEffect, useMemo, useRef } from "react";
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import {
  DocumentRepository,
  projectService,
  projectWorkspaceQuery,
  queryKeys,
  useHomePageSettings,
  useInsightsSettings,
  useNavigationPaneSettings,
  useProjects,
  type Document,
  type Project,
  type ScqaEntry,
} from "../../data";
import { insightVersionOf, useAnyInsightVersion } from "../../workspace/insights/insight-change-versions";
import {
  settledRuleRecommendationsOf,
  sharedInsightCountsOf,
  useRuleReadingVersion,
} from "../../workspace/insights/insight-counts";
import type { ProjectInsightFacts } from "../../workspace/insights/insight-facts";
import { readFeeds } from "../../workspace/insights/news-feed-metadata";
import { buildNarrativeContext } from "../../workspace/insights/narrative-context";
import { readActionItems } from "../../workspace/work-items/artifacts";
import { projectFrameworksQuery, scqaEntriesQuery } from "../../workspace/planning/framework-queries";
import { frameworkService } from "../../workspace/planning/framework-service";
import { buildPlanningNarratives } from "../../workspace/planning/planning-narratives";
import { scqaService } from "../../workspace/planning/scqa-service";
import { readStrategyWorkspace } from "../../workspace/planning/strategy-workspace";
import type { ProjectFramework } from "../../workspace/planning/planning-types";
import type { InsightPanel } from "../../routing";
import { useAppStore } from "../../stores";
import { needsAttentionWindowStart } from "../home/task-buckets";
import { buildNotifications, defaultInsightPanelOrder } from "./build-notifications";
import { opportunityCandidatesOf, readInsightSignals, untrackedInsightSignals } from "./insight-signals";
import {
  caughtUpCardId,
  countNotificationsByCategory,
  notificationSignature,
  type NotificationChipStats,
} from "./notification-card";
import { isAttentionKind } from "./notification-kinds";
import type { NotificationCard, ProjectNotificationSummary } from "./notification-types";
import { buildProjectNotificationSummary } from "./project-summary";
import { useGlobalNotificationSignals } from "./workspace-signals";

const documentRepository = new DocumentRepository();
const perProjectQueries = 4;

export interface NotificationAttention {
  attentionCount: number;
  notificationItems: NotificationCard[];
  visibleNotificationItems: NotificationCard[];
  notificationChipStats: NotificationChipStats;
  projectNotificationSummaries: ProjectNotificationSummary[];
  filteredProjectNotificationSummaries: ProjectNotificationSummary[];
  insightPanelOrder: readonly InsightPanel[];
  recommendationUnreadCount: number;
  progressUnreadCount: number;
  trendsUnreadCount: number;
  newsFeedNeedsAttention: boolean;
  tasksAttentionCount: number;
  setupAttentionCount: number;
  projects: Project[];
  projectsLoading: boolean;
  // True while some project's facts have not arrived yet.
  summariesLoading: boolean;
}

export function isCardVisible(card: NotificationCard, dismissed: Readonly<Record<string, string>>): boolean {
  return dismissed[card.id] !== notificationSignature(card);
}

interface CachedSummary {
  listed: Project;
  factsKey: string;
  facts: ProjectInsightFacts | null;
  narratives: ReturnType<typeof buildPlanningNarratives> | null;
  summaryKey: string;
  settings: unknown;
  summary: ProjectNotificationSummary;
}

// What the summaries read of each query, kept at the top so the combined list
// keeps its identity until a query answers again (its update times say when).
const queryReadings = (
  results: readonly {
    data?: unknown;
    isSuccess: boolean;
    isError: boolean;
    dataUpdatedAt: number;
    errorUpdatedAt: number;
  }[],
) =>
  results.map(({ data, isSuccess, isError, dataUpdatedAt, errorUpdatedAt }) => ({
    data,
    isError,
    settled: isSuccess || isError,
    dataUpdatedAt,
    errorUpdatedAt,
  }));

function useProjectSummaries(projects: readonly Project[]) {
  const desktop = isDesktopShell();
  const homeSettings = useHomePageSettings().data;
  const amount = homeSettings?.needsAttentionWindowAmount ?? 1;
  const unit = homeSettings?.needsAttentionWindowUnit ?? "weeks";
  const insightsSettings = useInsightsSettings().data;
  const insightVersion = useAnyInsightVersion();
  const rulesVersion = useRuleReadingVersion();
  const queryClient = useQueryClient();
  // Each project's reading and summary, kept while its queries, its insight
  // stores and the minute stay the same: an insight event of one project
  // summarises that project again, not every project.
  const cache = useRef(new Map<string, CachedSummary>());
  const answered = useQueries({
    queries: projects.flatMap((project) => [
      { ...projectWorkspaceQuery(queryClient, project.id), enabled: desktop },
      {
        queryKey: queryKeys.documents(project.id),
        queryFn: () => documentRepository.list(project.id),
        enabled: desktop,
      },
      { ...projectFrameworksQuery(frameworkService, project.id), enabled: desktop },
      { ...scqaEntriesQuery(scqaService, project.id), enabled: desktop },
    ]),
    combine: queryReadings,
  });
  // The summaries follow the answers in a render of their own, after the page
  // has drawn what the same answers brought: with a large project's tasks the
  // two together held the page in one task. The projects are deferred with
  // their answers, which are read four to a project in the same order.
  const reading = useMemo(() => ({ projects, queries: answered }), [projects, answered]);
  const { projects: listedProjects, queries } = useDeferredValue(reading);
  return useMemo(() => {
    const now = Date.now();
    const minute = Math.floor(now / 60_000);
    const windowStartMs = needsAttentionWindowStart(amount, unit, now);
    const summaries: ProjectNotificationSummary[] = [];
    const kept = new Map<string, CachedSummary>();
    let loading = false;
    listedProjects.forEach((listed, index) => {
      const slice = queries.slice(index * perProjectQueries, (index + 1) * perProjectQueries);
      if (!slice.every((query) => query.settled)) {
        loading = true;
        return;
      }
      const [workspaceQuery, documentsQuery, frameworksQuery, scqaQuery] = slice;
      const workspace = workspaceQuery?.data as Awaited<ReturnType<typeof projectService.getWorkspace>> | undefined;
      const project = workspace?.project ?? listed;
      const sources = readFeeds(project)
        .map((source) => source.url)
        .join("|");
      const cachedFeed = queryClient.getQueryData<{ articles?: unknown[] }>([
        ...queryKeys.newsFeed(project.id),
        sources,
      ]);
      const cachedArticleCount = Array.isArray(cachedFeed?.articles) ? cachedFeed.articles.length : null;
      const factsKey = `${slice.map((query) => `${query.dataUpdatedAt}:${query.errorUpdatedAt}`).join(",")}|${cachedArticleCount}`;
      const summaryKey = `${factsKey}|${insightVersionOf(project.id)}|${minute}|${amount}|${unit}|${rulesVersion}`;
      const previous = cache.current.get(listed.id);
      if (
        previous &&
        previous.listed === listed &&
        previous.summaryKey === summaryKey &&
        previous.settings === insightsSettings
      ) {
        kept.set(listed.id, previous);
        summaries.push(previous.summary);
        return;
      }
      const documents = (documentsQuery?.data as Document[] | undefined) ?? [];
      const sameFacts = previous !== undefined && previous.listed === listed && previous.factsKey === factsKey;
      const frameworks = frameworksQuery?.data as ProjectFramework[] | undefined;
      // Planning that could not be read is unknown, not empty.
      const narratives = sameFacts
        ? previous.narratives
        : frameworks && !frameworksQuery?.isError
          ? buildPlanningNarratives({
              frameworks,
              scqaEntries: (scqaQuery?.data as ScqaEntry[] | undefined) ?? [],
              strategyContext: readStrategyWorkspace(project.metadata),
            })
          : null;
      const facts: ProjectInsightFacts | null = sameFacts
        ? previous.facts
        : workspace
          ? {
              project,
              artifacts: readActionItems(project.metadata),
              tasks: workspace.tasks,
              documents,
              notes: workspace.notes,
              narratives: narratives ?? [],
              context: buildNarrativeContext(narratives ?? []),
              cachedArticleCount,
            }
          : null;
      // A large project's rules are built a slice at a time; until its first
      // are ready, it counts as still loading.
      const rules = facts ? settledRuleRecommendationsOf(facts, new Date(now)) : null;
      if (facts && !rules) {
        loading = true;
        return;
      }
      const summary = buildProjectNotificationSummary(
        {
          project,
          tasks: workspace?.tasks ?? [],
          noteCount: workspace?.notes.length ?? 0,
          documents,
          narratives,
          insights:
            facts && rules
              ? readInsightSignals(
                  facts,
                  insightsSettings,
                  new Date(now),
                  rules,
                  sharedInsightCountsOf(facts, new Date(now), rules),
                )
              : untrackedInsightSignals,
          opportunityCandidates: facts && rules ? opportunityCandidatesOf(facts, new Date(now), rules) : [],
          windowStartMs,
        },
        now,
      );
      kept.set(listed.id, { listed, factsKey, facts, narratives, summaryKey, settings: insightsSettings, summary });
      summaries.push(summary);
    });
    cache.current = kept;
    return { summaries, loading };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the insight stores live outside the query cache; their events bump the version, which re-reads them
  }, [listedProjects, queries, amount, unit, insightsSettings, insightVersion, rulesVersion, queryClient]);
}

export function useNotificationAttention(
  options: { writeAttentionCountToStore?: boolean } = {},
): NotificationAttention {
  const projectsQuery = useProjects();
  const projects = useMemo(() => projectsQuery.data ?? [], [projectsQuery.data]);
  const filterId = useAppStore((state) => state.contextPanelNotificationsProjectFilterId);
  const dismissed = useAppStore((state) => state.contextPanelDismissedNotificationSignatures);
  const navigation = useNavigationPaneSettings().data;
  const insightPanelOrder = navigation?.insightPanelOrder ?? defaultInsightPanelOrder;
  const globalSignals = useGlobalNotificationSignals();
  const { summaries, loading } = useProjectSummaries(projects);

  const result = useMemo(() => {
    const filtered = filterId ? summaries.filter((summary) => summary.projectId === filterId) : summaries;
    const cards = buildNotifications({
      globalSignals,
      includeProjectBadge: !filterId,
      insightPanelOrder,
      notificationSummaries: filtered,
    });
    const visible = cards.filter((card) => isCardVisible(card, dismissed));
    const sum = (pick: (summary: ProjectNotificationSummary) => number) =>
      filtered.reduce((total, s) => total + pick(s), 0);
    return {
      attentionCount: visible.filter((card) => card.id !== caughtUpCardId && isAttentionKind(card.kind)).length,
      notificationItems: cards,
      visibleNotificationItems: visible,
      notificationChipStats: countNotificationsByCategory(visible),
      projectNotificationSummaries: summaries,
      filteredProjectNotificationSummaries: filtered,
      insightPanelOrder,
      recommendationUnreadCount: sum((s) => s.recommendationUnreadCount),
      progressUnreadCount: sum((s) => s.progressUnreadCount),
      trendsUnreadCount: sum((s) => s.trendsUnreadCount),
      newsFeedNeedsAttention: filtered.some((s) => s.newsFeedNeedsAttention),
      tasksAttentionCount: sum((s) => s.overdueTaskCount + s.blockedTaskCount),
      setupAttentionCount: sum(
        (s) =>
          Number(s.knowledgeItemCount === 0) +
          Number(s.planningTracked !== false && s.planningNarrativeCount === 0) +
          Number(s.actionItemCount === 0) +
          Number(!s.hasProjectDescription),
      ),
    };
  }, [summaries, filterId, globalSignals, insightPanelOrder, dismissed]);

  const write = options.writeAttentionCountToStore ?? false;
  useEffect(() => {
    if (write) useAppStore.getState().setContextPanelNotificationsAttentionCount(result.attentionCount);
  }, [write, result.attentionCount]);

  return {
    ...result,
    projects,
    projectsLoading: projectsQuery.isPending && isDesktopShell(),
    summariesLoading: loading,
  };
}

// Mounted once by the root layout so the count on the title bar stays current.
export function AttentionCountWriter() {
  useNotificationAttention({ writeAttentionCountToStore: true });
  return null;
}
