// One question in, a numbered set of context blocks out: classify the
// question, then run the retrievers of the enabled sources side by side, each
// bounded by its own time limit so one slow source (a hung embedding server)
// costs only its own blocks. A late answer is dropped, not awaited.
import { classifyChatIntent, classifyWithoutModel, type ClassifierChat } from "../intent/intent-classifier";
import type { FrameworkBundle, Task } from "../../../data";
import type { IntentClassification } from "../intent/intent-types";
import { openTasksByPriority, retrieveArtifacts } from "./artifact-blocks";
import { buildContextTrace } from "./context-trace";
import {
  contextSources,
  type ContextBlock,
  type ContextSearchIndex,
  type ContextSource,
  type ContextTrace,
  type KnowledgeChatHit,
  type ProjectContextRequest,
  type RetrievalPlan,
  type SelectedSource,
} from "./context-types";
import { readInsightData } from "./insight-data";
import { retrieveInsights } from "./insight-blocks";
import { retrieveKnowledge, searchKnowledge } from "./knowledge-blocks";
import { projectMemoryBlock } from "./memory-block";
import { prepareSectionMatches, retrievePlanning } from "./planning-blocks";

export const retrieverTimeoutMs = 4500;

const defaultSelectors: Record<ContextSource, string[]> = {
  planning: ["objective", "status"],
  knowledge: [],
  artifacts: ["completion_rate", "priority_focus", "blocked"],
  insights: ["recommendations", "attention"],
};

export function selectSources(
  request: Pick<ProjectContextRequest, "modes">,
  intent: IntentClassification,
): Record<ContextSource, SelectedSource> {
  const pick = (source: ContextSource): SelectedSource => {
    const mode = request.modes[source];
    if (mode !== "smart" || source === "knowledge") return { enabled: mode !== "off", mode, selectors: [] };
    const suggested =
      source === "planning"
        ? intent.suggestedSources.planning
        : source === "artifacts"
          ? intent.suggestedSources.artifacts
          : intent.suggestedSources.insights;
    const unique = [...new Set(suggested ?? [])];
    return { enabled: true, mode, selectors: unique.length ? unique : defaultSelectors[source] };
  };
  return Object.fromEntries(contextSources.map((source) => [source, pick(source)])) as Record<
    ContextSource,
    SelectedSource
  >;
}

async function bounded(
  source: ContextSource,
  signal: AbortSignal | undefined,
  run: () => Promise<ContextBlock[]>,
): Promise<ContextBlock[]> {
  if (signal?.aborted) return [];
  let timer: ReturnType<typeof setTimeout> | undefined;
  const overrun = new Promise<ContextBlock[]>((resolve) => {
    timer = setTimeout(() => {
      console.warn(
        `[contextEngine] ${source} retriever exceeded ${retrieverTimeoutMs}ms budget; returning partial context.`,
      );
      resolve([]);
    }, retrieverTimeoutMs);
  });
  // Started at once, so a retriever that calls the core has its call on the way
  // before the next one works through the project's data.
  const work = (async () => run())().catch((error: unknown) => {
    console.warn(`[contextEngine] ${source} retriever threw — falling back to empty blocks.`, error);
    return [] as ContextBlock[];
  });
  try {
    return await Promise.race([work, overrun]);
  } finally {
    clearTimeout(timer);
  }
}

export const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// The knowledge search of a question in smart mode, started on its own, or
// undefined when retrieval will not search. What it asks depends on neither
// the question's intent nor the budgets, so a send starts it before any other
// work: every step taken before its call leaves the page holds that call back.
// Its failure is met where the retrieval awaits it.
export function startKnowledgeSearch(
  request: Pick<ProjectContextRequest, "query" | "projectId" | "project" | "modes" | "embedding">,
  index: ContextSearchIndex,
): Promise<KnowledgeChatHit[]> | undefined {
  if (!request.projectId || !request.project || request.modes.knowledge !== "smart") return undefined;
  const hits = searchKnowledge(index, request.projectId, request.query, request.embedding);
  hits.catch(() => {});
  return hits;
}

export interface ContextEngineDependencies {
  index: ContextSearchIndex;
  chat?: ClassifierChat;
  now?: () => number;
}

export async function retrieveProjectContext(
  request: ProjectContextRequest,
  dependencies: ContextEngineDependencies,
): Promise<RetrievalPlan> {
  const { budgets, embedding } = request;
  const { index } = dependencies;
  // What the knowledge search asks does not depend on the question's intent,
  // so it leaves first, before the classification (which may ask the model)
  // and before the other retrievers' work through the project's data.
  const knowledgeMode = request.modes.knowledge;
  const knowledge =
    request.projectId && request.project && knowledgeMode !== "off"
      ? bounded("knowledge", request.signal, () =>
          retrieveKnowledge({
            mode: knowledgeMode,
            projectId: request.projectId!,
            query: request.query,
            notes: request.notes,
            documents: request.documents,
            budget: budgets.knowledge,
            index,
            embedding,
            hits: request.knowledgeHits,
          }),
        )
      : null;
  // While the knowledge search is under way, each step after it runs in a
  // task of its own: the page takes the search's replies from the core only
  // between tasks, so a step holds them back by its own length, not by the
  // length of all of them, and its first call leaves before any of them.
  const step = knowledge ? nextTask : async () => {};
  await step();
  const intent =
    classifyWithoutModel(request.query) ??
    (await classifyChatIntent(request.query, request.classifier, dependencies.chat));
  const selectedSources = selectSources(request, intent);
  const project = request.project;
  if (!request.projectId || !project) {
    return tracedPlan({ intent, modes: request.modes, selectedSources, blocks: [] });
  }
  const mode = (source: ContextSource) => selectedSources[source].mode as "smart" | "full";
  const runners: Record<Exclude<ContextSource, "knowledge">, () => Promise<ContextBlock[]>> = {
    planning: () =>
      retrievePlanning({
        mode: mode("planning"),
        selectors: selectedSources.planning.selectors,
        projectId: request.projectId!,
        query: request.query,
        frameworks: request.frameworks,
        scqaEntries: request.scqaEntries,
        narratives: request.planningNarratives,
        budget: budgets.planning,
        index,
        embedding,
      }),
    artifacts: async () =>
      retrieveArtifacts({
        mode: mode("artifacts"),
        selectors: selectedSources.artifacts.selectors,
        tasks: request.tasks,
        metadata: request.metadata,
        budget: budgets.artifacts,
        now: dependencies.now?.(),
      }),
    insights: async () =>
      retrieveInsights({
        mode: mode("insights"),
        selectors: selectedSources.insights.selectors,
        data: readInsightData(request.projectId!, request.metadata),
        budget: budgets.insights,
      }),
  };
  const start = async (source: Exclude<ContextSource, "knowledge">): Promise<ContextBlock[]> => {
    if (!selectedSources[source].enabled) return [];
    await step();
    return bounded(source, request.signal, runners[source]);
  };
  const started: Record<ContextSource, Promise<ContextBlock[]>> = {
    planning: start("planning"),
    knowledge: knowledge ?? Promise.resolve([]),
    artifacts: start("artifacts"),
    insights: start("insights"),
  };
  const memory = step().then(() => projectMemoryBlock(project, request.frameworks, request.scqaEntries, request.tasks));
  const results = await Promise.all(contextSources.map((source) => started[source]));
  const blocks = [await memory, ...results.flat()];
  return tracedPlan({ intent, modes: request.modes, selectedSources, blocks });
}

// The trace is worked out when first read: a send reads it only once the
// model's request has left.
function tracedPlan(plan: Omit<RetrievalPlan, "trace">): RetrievalPlan {
  let trace: ContextTrace | undefined;
  return {
    ...plan,
    get trace() {
      return (trace ??= buildContextTrace(plan.blocks, plan.intent));
    },
  };
}

// Works out ahead what every send reads of a project's frameworks and tasks
// the same way (kept with the lists the project's context query answered), so
// that a send, the first one too, is left only the work its question needs.
export function prepareProjectRetrieval(data: {
  frameworks: readonly FrameworkBundle[];
  tasks: readonly Task[];
}): void {
  prepareSectionMatches(data.frameworks);
  openTasksByPriority(data.tasks);
}

// The plan of a send whose retrieval did not finish in time or failed.
export function emptyRetrievalPlan(modes: RetrievalPlan["modes"]): RetrievalPlan {
  const off = { enabled: false, mode: "off" as const, selectors: [] };
  return {
    intent: { intent: "general_project_chat", confidence: "low", suggestedSources: {}, reasoning: "", via: "default" },
    modes,
    selectedSources: { planning: off, knowledge: off, artifacts: off, insights: off },
    blocks: [],
    trace: {
      intent: "general_project_chat",
      classifier: "default",
      sourcesUsed: [],
      blockCount: 0,
      tokenEstimate: 0,
      summary: "Using context: none",
      details: [],
    },
  };
}
