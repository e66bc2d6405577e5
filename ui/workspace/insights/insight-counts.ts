// How many items of a project's insight panels are unread: the review ids of
// the progress notes, rule and AI recommendations and analysis cards that
// exist now, less the seen sets. Every count is recomputed when one of the
// insight storage or review events fires.
import { useEffect, useMemo, useState } from "react";
import { isPlainObject, readSharedStoredJson, trendsStorageChangedEvent, type Task } from "../../data";
import {
  progressNotesChangedEvent,
  progressReviewChangedEvent,
  unreadProgressNoteCount,
} from "../work-items/progress-review-state";
import { loadAiRecommendations, recommendationsStorageEvent } from "./ai-recommendations";
import {
  feedSummaryOf,
  newestUpdate,
  readTrendKeywords,
  useProjectInsightFacts,
  type ProjectInsightFacts,
} from "./insight-facts";
import { analysisCardIds, analysisGenerationKey, analysisStorageEvent } from "./project-analysis";
import { readGenerationRecord } from "./progress-notes";
import { progressGenerationKey } from "./progress-notes-store";
import { newsFeedReviewEvent } from "./review-states";
import { buildRuleRecommendations, type RuleInputs, type RuleRecommendation } from "./rule-recommendations";
import { aiReviewId, analysisSeenSet, recommendationSeenSet, ruleReviewId, seenIdsOf, unreadCount } from "./seen-sets";
import { useProjectInsightVersion, watchInsightEvents } from "./insight-change-versions";

export const insightChangeEvents = [
  progressNotesChangedEvent,
  progressReviewChangedEvent,
  recommendationsStorageEvent,
  recommendationSeenSet.event,
  analysisSeenSet.event,
  analysisStorageEvent,
  newsFeedReviewEvent,
  trendsStorageChangedEvent,
] as const;

watchInsightEvents(insightChangeEvents);

const projectRecord = (key: string, projectId: string) => {
  const all = readSharedStoredJson(key);
  return isPlainObject(all) ? all[projectId] : undefined;
};

// The rules of one project's inputs, kept while those inputs and the minute
// stay the same. The tree's counts and the notifications each make their own
// facts of the same project, sharing only its tasks list (the one list in the
// query cache), so the rules are kept by that list and the rest of the inputs,
// and a large project's thousands of tasks are checked once for both.
const ruleCache = new WeakMap<readonly Task[], { key: string; rules: RuleRecommendation[] }>();

export function ruleRecommendationsOf(facts: ProjectInsightFacts, now = new Date()): RuleRecommendation[] {
  const inputs = ruleInputsOf(facts);
  const key = `${Math.floor(now.getTime() / 60_000)}|${JSON.stringify({ ...inputs, tasks: undefined })}`;
  const cached = ruleCache.get(inputs.tasks);
  if (cached?.key === key) return cached.rules;
  const rules = buildRuleRecommendations({ ...inputs, now });
  ruleCache.set(inputs.tasks, { key, rules });
  return rules;
}

function ruleInputsOf(facts: ProjectInsightFacts): RuleInputs {
  const { project } = facts;
  const feeds = feedSummaryOf(project);
  return {
    projectId: project.id,
    projectDescription: project.description ?? "",
    narratives: facts.narratives,
    context: facts.context,
    artifacts: facts.artifacts,
    tasks: facts.tasks,
    documentCount: facts.documents.length,
    documentsUpdatedAt: newestUpdate(facts.documents),
    noteCount: facts.notes.length,
    notesUpdatedAt: newestUpdate(facts.notes),
    newsSourceCount: feeds.sources.length,
    newsKeywords: feeds.keywords,
    cachedArticleCount: facts.cachedArticleCount,
    trendKeywords: readTrendKeywords(project.id),
    progressLastGeneratedAt: readGenerationRecord(projectRecord(progressGenerationKey, project.id)).lastGeneratedAt,
    analysisLastGeneratedAt: readGenerationRecord(projectRecord(analysisGenerationKey, project.id)).lastGeneratedAt,
  };
}

// The review ids of one list of rules, which the rule cache above hands out
// again until it changes; a large project has thousands, each hashed.
const ruleIdCache = new WeakMap<readonly RuleRecommendation[], string[]>();
function ruleReviewIdsOf(rules: readonly RuleRecommendation[]): string[] {
  let ids = ruleIdCache.get(rules);
  if (!ids) {
    ids = rules.map(ruleReviewId);
    ruleIdCache.set(rules, ids);
  }
  return ids;
}

export function recommendationReviewIds(projectId: string, rules: readonly RuleRecommendation[]): string[] {
  const stored = loadAiRecommendations(projectId);
  return [
    ...ruleReviewIdsOf(rules),
    ...(stored ? stored.items.map((item, index) => aiReviewId(stored, item, index)) : []),
  ];
}

export interface InsightCounts {
  progress: number;
  recommendations: number;
  analysis: number;
}

export function insightCountsOf(facts: ProjectInsightFacts, now = new Date()): InsightCounts {
  const id = facts.project.id;
  return {
    progress: unreadProgressNoteCount(id, facts.artifacts, facts.tasks),
    recommendations: unreadCount(
      recommendationReviewIds(id, ruleRecommendationsOf(facts, now)),
      seenIdsOf(recommendationSeenSet, id),
    ),
    analysis: unreadCount(analysisCardIds(facts.documents, facts.artifacts), seenIdsOf(analysisSeenSet, id)),
  };
}

// A number that changes whenever an insight store or seen set changes, here or in another window.
export function useInsightStorageVersion(): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const bump = () => setVersion((value) => value + 1);
    const names = [...insightChangeEvents, "storage"];
    for (const name of names) window.addEventListener(name, bump);
    return () => {
      for (const name of names) window.removeEventListener(name, bump);
    };
  }, []);
  return version;
}

export function useInsightCounts(projectId: string): InsightCounts | null {
  const facts = useProjectInsightFacts(projectId);
  const version = useProjectInsightVersion(projectId);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => (facts ? insightCountsOf(facts) : null), [facts, version]);
}
