// What the insight panels (news feed, recommendations, progress notes and the
// project analysis) tell the notifications about one project: the unread
// counts, whether the news feed is due for a look, and when the progress notes
// and the analysis last ran; and the rule recommendations that can become tips.
import { normalizeInsightsSettings, type InsightsSettings } from "../../data";
import { insightCountsOf, ruleRecommendationsOf, type InsightCounts } from "../../workspace/insights/insight-counts";
import type { ProjectInsightFacts } from "../../workspace/insights/insight-facts";
import type { RuleRecommendation } from "../../workspace/insights/rule-recommendations";
import { loadAnalysisGeneration } from "../../workspace/insights/project-analysis";
import { shownProgress } from "../../workspace/insights/progress-notes-store";
import { panelSignals } from "../../insights/signals/insight-signal-reader";
import { tipsThatCanShow } from "./build-notifications";
import type { OpportunityCandidate } from "./notification-types";

export interface InsightSignals {
  tracked: boolean;
  progressUnreadCount: number;
  trendsUnreadCount: number;
  recommendationUnreadCount: number;
  newsFeedNeedsAttention: boolean;
  newsFeedLastVisitedAt: string | null;
  progressGenerationLastAt: string | null;
  analysisGenerationLastAt: string | null;
}

export const untrackedInsightSignals: InsightSignals = {
  tracked: false,
  progressUnreadCount: 0,
  trendsUnreadCount: 0,
  recommendationUnreadCount: 0,
  newsFeedNeedsAttention: false,
  newsFeedLastVisitedAt: null,
  progressGenerationLastAt: null,
  analysisGenerationLastAt: null,
};

export function readInsightSignals(
  facts: ProjectInsightFacts,
  settings: InsightsSettings | undefined,
  now = new Date(),
  rules: readonly RuleRecommendation[] = ruleRecommendationsOf(facts, now),
  counts: InsightCounts = insightCountsOf(facts, now, rules),
): InsightSignals {
  const id = facts.project.id;
  const panels = panelSignals(facts.project, id, settings ?? normalizeInsightsSettings({}), now.getTime());
  return {
    tracked: true,
    progressUnreadCount: counts.progress,
    trendsUnreadCount: counts.analysis + panels.trendsUnreadCount,
    recommendationUnreadCount: counts.recommendations,
    newsFeedNeedsAttention: panels.newsFeedNeedsAttention,
    newsFeedLastVisitedAt: panels.newsFeedLastVisitedAt,
    progressGenerationLastAt: shownProgress(facts.project).record.lastGeneratedAt,
    analysisGenerationLastAt: loadAnalysisGeneration(id).lastGeneratedAt,
  };
}

// The tips of one list of rules, kept while the rules are the same.
const tipCache = new WeakMap<readonly RuleRecommendation[], OpportunityCandidate[]>();

export function opportunityCandidatesOf(
  facts: ProjectInsightFacts,
  now = new Date(),
  rules: readonly RuleRecommendation[] = ruleRecommendationsOf(facts, now),
): OpportunityCandidate[] {
  let tips = tipCache.get(rules);
  if (!tips) {
    tips = tipsThatCanShow(rules).map((item) => ({
      id: item.id,
      title: item.title,
      body: item.body,
      severity: item.severity,
      ...(item.link ? { link: item.link } : {}),
    }));
    tipCache.set(rules, tips);
  }
  return tips;
}
