// How many items of a project's insight panels are unread: the review ids of
// the progress notes, rule and AI recommendations and analysis cards that
// exist now, less the seen sets. Every count is recomputed when one of the
// insight storage or review events fires.
import { startTransition, useEffect, useMemo, useState } from "react";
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
import {
  buildRuleRecommendations,
  ruleRecommendationSteps,
  tasksPerStep,
  type RuleInputs,
  type RuleRecommendation,
} from "./rule-recommendations";
import { runInSlices, runToEnd } from "./sliced-work";
import { aiReviewId, analysisSeenSet, recommendationSeenSet, ruleReviewId, seenIdsOf, unreadCount } from "./seen-sets";
import { insightVersionOf, useProjectInsightVersion, watchInsightEvents } from "./insight-change-versions";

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
// Each project's newest rules, for the readers that wait for a sliced build.
const newestRules = new Map<string, RuleRecommendation[]>();
const slicedBuilds = new Map<string, { tasks: readonly Task[]; key: string }>();

// Past this many tasks, the readers that must not hold the page (the tree's
// counts, the notifications) build the rules a slice at a time.
export const sliceRulesAboveTasks = 2000;
export const ruleReadingEvent = "tavorin:rule-reading";

const ruleKeyOf = (inputs: RuleInputs, now: Date) =>
  `${Math.floor(now.getTime() / 60_000)}|${JSON.stringify({ ...inputs, tasks: undefined })}`;

export function ruleRecommendationsOf(facts: ProjectInsightFacts, now = new Date()): RuleRecommendation[] {
  const inputs = ruleInputsOf(facts);
  const key = ruleKeyOf(inputs, now);
  return cachedRules(inputs, key) ?? buildRulesAtOnce(inputs, key, now);
}

const cachedRules = (inputs: RuleInputs, key: string) => {
  const cached = ruleCache.get(inputs.tasks);
  return cached?.key === key ? cached.rules : null;
};

function keepRules(inputs: RuleInputs, key: string, rules: RuleRecommendation[]): RuleRecommendation[] {
  ruleCache.set(inputs.tasks, { key, rules });
  newestRules.set(inputs.projectId, rules);
  return rules;
}

const buildRulesAtOnce = (inputs: RuleInputs, key: string, now: Date) =>
  keepRules(inputs, key, buildRuleRecommendations({ ...inputs, now }));

// The rules as the page can have them without a long task: the current ones
// when at hand or quick to build; otherwise, while they are built a slice at a
// time, the newest this project had (null before its first), and
// `ruleReadingEvent` fires once they are ready.
export function settledRuleRecommendationsOf(
  facts: ProjectInsightFacts,
  now = new Date(),
): RuleRecommendation[] | null {
  const inputs = ruleInputsOf(facts);
  const key = ruleKeyOf(inputs, now);
  const cached = cachedRules(inputs, key);
  if (cached) return cached;
  if (inputs.tasks.length <= sliceRulesAboveTasks) return buildRulesAtOnce(inputs, key, now);
  const building = slicedBuilds.get(inputs.projectId);
  if (building?.tasks !== inputs.tasks || building.key !== key) void buildInSlices(inputs, key, now);
  return newestRules.get(inputs.projectId) ?? null;
}

interface RuleReviewIds {
  ids: string[];
  distinct: Set<string>;
}

function* reviewIdSteps(rules: readonly RuleRecommendation[]): Generator<void, RuleReviewIds, void> {
  const ids: string[] = [];
  for (const [index, rule] of rules.entries()) {
    if (index > 0 && index % tasksPerStep === 0) yield;
    ids.push(ruleReviewId(rule));
  }
  yield;
  return { ids, distinct: new Set(ids) };
}

async function buildInSlices(inputs: RuleInputs, key: string, now: Date) {
  const build = { tasks: inputs.tasks, key };
  slicedBuilds.set(inputs.projectId, build);
  try {
    const rules = await runInSlices(ruleRecommendationSteps({ ...inputs, now }));
    const ids = await runInSlices(reviewIdSteps(rules));
    if (slicedBuilds.get(inputs.projectId) !== build) return;
    ruleIdCache.set(keepRules(inputs, key, rules), ids);
    window.dispatchEvent(new CustomEvent(ruleReadingEvent, { detail: { projectId: inputs.projectId } }));
  } catch (error) {
    console.warn("[Insights] Could not read the rule recommendations", error);
  } finally {
    if (slicedBuilds.get(inputs.projectId) === build) slicedBuilds.delete(inputs.projectId);
  }
}

// A number that changes whenever one of the window events `names` fires; in a
// transition when `background`, so that the renders it starts give way to the
// page's own work.
function useWindowEventVersion(names: readonly string[], background = false): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const bump = background
      ? () => startTransition(() => setVersion((value) => value + 1))
      : () => setVersion((value) => value + 1);
    for (const name of names) window.addEventListener(name, bump);
    return () => {
      for (const name of names) window.removeEventListener(name, bump);
    };
  }, [names, background]);
  return version;
}

const ruleReadingEvents = [ruleReadingEvent];

// A number that changes whenever a sliced build of the rules ends. The counts
// and notifications it brings up to date are redrawn in the background: on a
// large project they come after the page's first content, and the tree and
// the notifications together would otherwise hold the page in one render.
export const useRuleReadingVersion = () => useWindowEventVersion(ruleReadingEvents, true);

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
const ruleIdCache = new WeakMap<readonly RuleRecommendation[], RuleReviewIds>();
function ruleReviewIdsOf(rules: readonly RuleRecommendation[]): RuleReviewIds {
  let ids = ruleIdCache.get(rules);
  if (!ids) {
    ids = runToEnd(reviewIdSteps(rules));
    ruleIdCache.set(rules, ids);
  }
  return ids;
}

const aiReviewIdsOf = (projectId: string) => {
  const stored = loadAiRecommendations(projectId);
  return stored ? stored.items.map((item, index) => aiReviewId(stored, item, index)) : [];
};

export function recommendationReviewIds(projectId: string, rules: readonly RuleRecommendation[]): string[] {
  return [...ruleReviewIdsOf(rules).ids, ...aiReviewIdsOf(projectId)];
}

// How many of the rules' and the AI's distinct review ids are not seen, counted
// over the seen ids: the rules' thousands are gathered once per list.
function unreadRecommendationCount(projectId: string, rules: readonly RuleRecommendation[]): number {
  const ruleIds = ruleReviewIdsOf(rules).distinct;
  const aiIds = new Set(aiReviewIdsOf(projectId).filter((id) => !ruleIds.has(id)));
  let seenCount = 0;
  for (const id of new Set(seenIdsOf(recommendationSeenSet, projectId))) {
    if (ruleIds.has(id) || aiIds.has(id)) seenCount += 1;
  }
  return ruleIds.size + aiIds.size - seenCount;
}

export interface InsightCounts {
  progress: number;
  recommendations: number;
  analysis: number;
}

export function insightCountsOf(
  facts: ProjectInsightFacts,
  now = new Date(),
  rules: readonly RuleRecommendation[] = ruleRecommendationsOf(facts, now),
): InsightCounts {
  const id = facts.project.id;
  return {
    progress: unreadProgressNoteCount(id, facts.artifacts, facts.tasks),
    recommendations: unreadRecommendationCount(id, rules),
    analysis: unreadCount(analysisCardIds(facts.documents, facts.artifacts), seenIdsOf(analysisSeenSet, id)),
  };
}

// The counts of one list of rules, shared by the project tree and the
// notifications, which read the same rules, tasks and documents of a project:
// a large project's thousands of review ids are counted once for both. Kept
// until one of the project's insight stores changes (its version) or the
// facts counted do.
interface SharedCounts {
  tasks: readonly Task[];
  documents: ProjectInsightFacts["documents"];
  artifacts: string;
  version: string;
  counts: InsightCounts;
}
const sharedCounts = new WeakMap<readonly RuleRecommendation[], SharedCounts>();

export function sharedInsightCountsOf(
  facts: ProjectInsightFacts,
  now: Date,
  rules: readonly RuleRecommendation[],
): InsightCounts {
  const version = insightVersionOf(facts.project.id);
  const artifacts = JSON.stringify(facts.artifacts);
  const kept = sharedCounts.get(rules);
  if (
    kept?.tasks === facts.tasks &&
    kept.documents === facts.documents &&
    kept.artifacts === artifacts &&
    kept.version === version
  )
    return kept.counts;
  const counts = insightCountsOf(facts, now, rules);
  sharedCounts.set(rules, { tasks: facts.tasks, documents: facts.documents, artifacts, version, counts });
  return counts;
}

const insightStorageEvents = [...insightChangeEvents, "storage"];

// A number that changes whenever an insight store or seen set changes, here or in another window.
export const useInsightStorageVersion = () => useWindowEventVersion(insightStorageEvents);

// Null until the project's facts, and on a large project its first rules, are read.
export function useInsightCounts(projectId: string): InsightCounts | null {
  const facts = useProjectInsightFacts(projectId);
  const version = useProjectInsightVersion(projectId);
  const rulesVersion = useRuleReadingVersion();
  return useMemo(() => {
    if (!facts) return null;
    const now = new Date();
    const rules = settledRuleRecommendationsOf(facts, now);
    return rules ? sharedInsightCountsOf(facts, now, rules) : null;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [facts, version, rulesVersion]);
}
