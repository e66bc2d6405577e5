// Character budgets of one send (four characters per token): the share of the
// context window each source may fill, the time limits of a send, the
// compression that more sources bring, and the tighter caps of local models.
import { getModelTier, type ChatProviderId, type ReasoningLevel } from "../../../ai";

export interface ContextBudgets {
  planning: number;
  knowledge: number;
  artifacts: number;
  insights: number;
  webSearch: number;
}

export type RetrievalBudgets = Omit<ContextBudgets, "webSearch">;

export function totalCharacters(contextWindowSize: number): number {
  return Math.max(4096, contextWindowSize * 4);
}

export function computeContextBudgets(
  contextWindowSize: number,
  reasoningLevel: ReasoningLevel | string,
  historyCharacters: number,
): ContextBudgets {
  const total = totalCharacters(contextWindowSize);
  const reserveShare = reasoningLevel === "high" ? 0.4 : reasoningLevel === "medium" ? 0.3 : 0.25;
  const reserve = Math.floor(total * reserveShare);
  const history = Math.min(Math.max(0, historyCharacters), Math.floor(total * 0.35));
  const rest = Math.max(2000, total - reserve - history);
  return {
    knowledge: Math.max(1200, Math.floor(rest * 0.35)),
    planning: Math.max(800, Math.floor(rest * 0.25)),
    webSearch: Math.max(600, Math.floor(rest * 0.15)),
    artifacts: Math.max(600, Math.floor(rest * 0.15)),
    insights: Math.max(400, Math.floor(rest * 0.1)),
  };
}

export interface TuningRequest {
  contextCompressionPercent?: number;
  contextSectionCount: number;
  localFollowUpTimeoutMs?: number;
  cloudFollowUpTimeoutMs?: number;
  hasProjectContext: boolean;
  modelId: string;
  provider: ChatProviderId | string;
  ragTimeoutMs?: number;
  webSearchTimeoutMs?: number;
}

export interface AssistantTuning {
  ragTimeoutMs: number;
  webSearchTimeoutMs: number;
  followUpTimeoutMs: number;
  contextCompressionRatio: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const given = (value: number | undefined): value is number => typeof value === "number" && Number.isFinite(value);

export function resolveAssistantTuning(request: TuningRequest): AssistantTuning {
  const sections = request.hasProjectContext ? request.contextSectionCount : 0;
  const local = request.provider === "ollama";
  const base = sections >= 4 ? (local ? 0.72 : 0.82) : sections === 3 ? (local ? 0.82 : 0.9) : 1;
  const percent = given(request.contextCompressionPercent) ? clamp(request.contextCompressionPercent, 60, 100) : 100;
  const followUpSetting = local ? request.localFollowUpTimeoutMs : request.cloudFollowUpTimeoutMs;
  const tier = getModelTier(request.modelId);
  const followUpDefault = local
    ? sections >= 4
      ? 4000
      : sections === 3
        ? 5000
        : 6000
    : tier === "ultra"
      ? 10000
      : tier === "advanced"
        ? 9000
        : 8000;
  return {
    contextCompressionRatio: clamp((base * percent) / 100, 0.6, 1),
    ragTimeoutMs: given(request.ragTimeoutMs) ? clamp(request.ragTimeoutMs, 400, 10000) : 10000,
    webSearchTimeoutMs: given(request.webSearchTimeoutMs)
      ? clamp(request.webSearchTimeoutMs, 600, 15000)
      : sections >= 4
        ? 1800
        : sections === 3
          ? 2000
          : 2200,
    followUpTimeoutMs: given(followUpSetting) ? clamp(followUpSetting, 1500, 30000) : followUpDefault,
  };
}

export function compressContextBudgets(
  budgets: ContextBudgets,
  tuning: Pick<AssistantTuning, "contextCompressionRatio">,
): ContextBudgets {
  const ratio = clamp(tuning.contextCompressionRatio, 0.6, 1);
  return {
    knowledge: Math.max(900, Math.floor(budgets.knowledge * ratio)),
    planning: Math.max(700, Math.floor(budgets.planning * ratio)),
    artifacts: Math.max(500, Math.floor(budgets.artifacts * ratio)),
    insights: Math.max(350, Math.floor(budgets.insights * ratio)),
    webSearch: Math.max(500, Math.floor(budgets.webSearch * ratio)),
  };
}

export function ollamaContextCaps(options: {
  provider: string;
  hasProjectContext: boolean;
  contextSectionCount: number;
}): RetrievalBudgets | null {
  if (options.provider !== "ollama" || !options.hasProjectContext) return null;
  if (options.contextSectionCount >= 4) return { planning: 1200, knowledge: 1000, artifacts: 850, insights: 700 };
  if (options.contextSectionCount === 3) return { planning: 1800, knowledge: 1500, artifacts: 1100, insights: 900 };
  return { planning: 2400, knowledge: 1800, artifacts: 1400, insights: 1100 };
}

// What each retriever is handed: the compressed budget, under the local cap.
export function retrievalBudgets(compressed: ContextBudgets, caps: RetrievalBudgets | null): RetrievalBudgets {
  const capped = (source: keyof RetrievalBudgets) =>
    caps ? Math.min(compressed[source], caps[source]) : compressed[source];
  return {
    planning: capped("planning"),
    knowledge: capped("knowledge"),
    artifacts: capped("artifacts"),
    insights: capped("insights"),
  };
}
