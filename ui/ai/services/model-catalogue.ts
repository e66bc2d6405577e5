// Which cloud models exist, what each may be sent and how it is named. Ollama
// models are not catalogued: they are whatever the configured server lists.
import { assistantSettingLimits, cloudModelCatalogue } from "../../data";
import type { ChatProviderId, ReasoningLevel } from "../types/chat";

export const marluxModelId = "marlux-auto";

// Cloud model ids per provider, in catalogue order; enabled subsets are listed
// in this order wherever they appear.
export const modelCatalogue = { ...cloudModelCatalogue, marlux: [marluxModelId] } as const;

export const contextWindowChoices: readonly number[] = assistantSettingLimits.contextWindowChoices;

export interface ModelLimits {
  maxContextWindow: number;
  maxTemperature: number;
}

const catalogueLimits: Record<keyof typeof modelCatalogue, ModelLimits> = {
  marlux: { maxContextWindow: 131072, maxTemperature: 2 },
  openai: { maxContextWindow: 128000, maxTemperature: 2 },
  anthropic: { maxContextWindow: 200000, maxTemperature: 1 },
  gemini: { maxContextWindow: 1000000, maxTemperature: 2 },
  perplexity: { maxContextWindow: 128000, maxTemperature: 2 },
};

// A catalogued id carries its own limits whatever provider it is asked under;
// any other id gets the generous window, and Anthropic's lower temperature
// ceiling when it is sent to Anthropic.
export function getModelLimits(modelId: string, provider: ChatProviderId | string): ModelLimits {
  for (const [owner, ids] of Object.entries(modelCatalogue)) {
    if ((ids as readonly string[]).includes(modelId)) return catalogueLimits[owner as keyof typeof modelCatalogue];
  }
  return { maxContextWindow: 131072, maxTemperature: provider === "anthropic" ? 1 : 2 };
}

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1).toLowerCase();

export function formatModelName(modelId: string): string {
  if (modelId === marluxModelId) return "Marlux Engine";
  const claude = /^claude-(haiku|sonnet|opus)-(\d+)-(\d+)$/i.exec(modelId);
  if (claude) return `Claude ${capitalised(claude[1]!)} ${claude[2]}.${claude[3]}`;
  const gpt = /^gpt-(.+?)(?:-(nano|mini|pro))?$/i.exec(modelId);
  if (gpt) return ["GPT", gpt[1], gpt[2] ? capitalised(gpt[2]) : ""].filter(Boolean).join(" ");
  return modelId;
}

const reasoningPerplexityModels = new Set(["Sonar Reasoning Pro", "Sonar Deep Research"]);

export function supportsReasoning(provider: ChatProviderId | string, modelId: string): boolean {
  return provider !== "perplexity" || reasoningPerplexityModels.has(modelId);
}

// The reasoning level a send may carry: models without reasoning controls get none.
export function effectiveReasoningLevel(
  provider: ChatProviderId | string,
  modelId: string,
  level: ReasoningLevel,
): ReasoningLevel {
  return supportsReasoning(provider, modelId) ? level : "none";
}

export type ModelTier = "light" | "standard" | "advanced" | "ultra";

export const modelTierLabels: Record<ModelTier, string> = {
  light: "Light",
  standard: "Standard",
  advanced: "Advanced",
  ultra: "Ultra",
};

const hasWord = (text: string, words: string[]) => new RegExp(`\\b(?:${words.join("|")})\\b`).test(text);

// First rule that holds wins. The mini chat's variant drops the "deep
// research" test and never ranks a "sonar pro" id by the top-tier words.
export function getModelTier(modelId: string, variant: "default" | "mini-chat" = "default"): ModelTier {
  const id = modelId.trim().toLowerCase();
  if (hasWord(id, ["nano", "haiku"]) || id.includes("light") || id.includes("lite")) return "light";
  if (id.includes("reasoning") || id.includes("thinking")) return "advanced";
  const topWords = hasWord(id, ["pro", "max", "ultra", "opus"]);
  if (variant === "default" && (id.includes("deep research") || topWords)) {
    return id.includes("sonar pro") ? "advanced" : "ultra";
  }
  if (variant === "mini-chat" && topWords && !id.includes("sonar pro")) return "ultra";
  if (id.includes("mini") || id.includes("flash") || id.includes("sonar")) return "standard";
  if (/^gpt-\d/.test(id)) return "advanced";
  return "standard";
}

export interface SamplingRequest {
  contextWindowSize: number;
  modelId: string;
  provider: ChatProviderId | string;
  reasoningLevel?: ReasoningLevel;
  temperature: number;
  temperatureEnabled: boolean;
  topP: number;
  topPEnabled: boolean;
}

export interface ResolvedSampling {
  contextWindowSize: number;
  temperature?: number;
  topP?: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

// The sampling values of one send, fitted to the model: the largest allowed
// context window when the chosen one is above the model's, the temperature
// below its ceiling, and nothing for a value the user switched off.
export function resolveModelSampling(request: SamplingRequest): ResolvedSampling {
  const limits = getModelLimits(request.modelId, request.provider);
  const allowed = contextWindowChoices.filter((size) => size <= limits.maxContextWindow);
  const contextWindowSize = allowed.includes(request.contextWindowSize)
    ? request.contextWindowSize
    : (allowed.at(-1) ?? contextWindowChoices[0]!);
  const resolved: ResolvedSampling = { contextWindowSize };
  if (request.temperatureEnabled) resolved.temperature = clamp(request.temperature, 0, limits.maxTemperature);
  if (request.topPEnabled) resolved.topP = clamp(request.topP, 0, 1);
  return resolved;
}
