// Defaults and per-field rules of `AssistantSettings`. The rules run on every
// read and on each field an update names; fields outside the list are kept as
// stored. Key maps here are the persisted form: the credential handling lives in
// the settings service.
import { isPlainObject, type JsonObject } from "../api/conventions";
import type { ApiKeyValidation, AssistantSettings } from "../types/settings";
import { assistantSettingLimits as limits, cloudModelCatalogue } from "./assistant-catalogue";
import { booleanOr, clampInt, numericValue, oneOf, roundTo, trimmedText } from "./normalize";

export const apiKeyProviders = ["openai", "anthropic", "gemini", "perplexity"] as const;
export const searchKeyProviders = ["tavily"] as const;
export const keyMapFields = ["apiKeys", "searchApiKeys"] as const;
export const validationMapFields = ["apiKeyValidation", "searchApiKeyValidation"] as const;

const chatProviders = ["openai", "anthropic", "gemini", "perplexity", "marlux", "none", "ollama"] as const;
const agentProviders = ["openai", "anthropic", "gemini", "perplexity", "marlux", "ollama"] as const;
const reasoningLevels = ["none", "low", "medium", "high"] as const;
const verbosityLevels = ["low", "medium", "high"] as const;
const outputFormats = ["sentences", "hybrid", "tables-lists"] as const;
const validationStates = ["valid", "invalid", "unverified"] as const;

export function assistantSettingsDefaults(): AssistantSettings {
  return {
    ollamaBaseUrl: "http://127.0.0.1:11434",
    selectedOllamaModel: "",
    selectedChatModelProvider: "ollama",
    selectedChatModelId: "",
    followUpAgentEnabled: true,
    followUpAgentUsesChatModel: true,
    selectedFollowUpAgentProvider: "ollama",
    selectedFollowUpAgentModel: "",
    selectedBackgroundAgentProvider: "ollama",
    selectedBackgroundAgentModel: "",
    miniChatReasoningLevel: "none",
    miniChatVerbosityLevel: "low",
    miniChatOutputFormat: "tables-lists",
    reasoningLevel: "medium",
    verbosityLevel: "medium",
    temperatureEnabled: true,
    temperature: limits.temperature,
    topPEnabled: true,
    topP: limits.topP,
    contextWindowSize: limits.contextWindowDefault,
    assistantOutputFormat: limits.outputFormat,
    assistantAdvancedRagTimeoutMs: limits.ragTimeoutMs,
    assistantAdvancedWebSearchTimeoutMs: limits.webSearchTimeoutMs,
    assistantAdvancedLocalFollowUpTimeoutMs: limits.localFollowUpTimeoutMs,
    assistantAdvancedCloudFollowUpTimeoutMs: limits.cloudFollowUpTimeoutMs,
    assistantAdvancedContextCompressionPercent: limits.contextCompressionPercent,
    assistantAdvancedOllamaNumParallel: limits.ollamaNumParallel,
    assistantAdvancedOllamaIdleTimeoutMs: limits.ollamaIdleTimeoutMs,
    zevraWebSearchEnabled: false,
    apiKeys: Object.fromEntries(apiKeyProviders.map((provider) => [provider, ""])),
    apiKeyValidation: {},
    searchApiKeys: Object.fromEntries(searchKeyProviders.map((provider) => [provider, ""])),
    searchApiKeyValidation: {},
    ollamaSetupDismissed: false,
  };
}

// Texts trimmed, empty ones and repeats dropped, order kept. An empty list
// stays empty: the user turned every local model off. No list means all on.
function modelNames(value: unknown): string[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const names = [...new Set(value.filter((item) => typeof item === "string").map((item: string) => item.trim()))];
  return names.filter((name) => name !== "");
}

// Absent means every model of the provider is enabled, so a list naming all of
// them reads as absent while an empty list (none enabled) stays empty.
function catalogueFilter(catalogue: readonly string[]) {
  return (value: unknown): string[] | undefined => {
    if (!Array.isArray(value)) return undefined;
    const given = new Set(value.filter((item) => typeof item === "string").map((item: string) => item.trim()));
    const kept = catalogue.filter((model) => given.has(model));
    return kept.length === catalogue.length ? undefined : kept;
  };
}

export function normalizeValidation(value: unknown): ApiKeyValidation | undefined {
  if (!isPlainObject(value)) return undefined;
  const entry: ApiKeyValidation = {};
  if ((validationStates as readonly unknown[]).includes(value.state))
    entry.state = value.state as ApiKeyValidation["state"];
  const checkedAt = trimmedText(value.checkedAt);
  if (checkedAt) entry.checkedAt = checkedAt;
  return entry.state || entry.checkedAt ? entry : undefined;
}

function validationMap(providers: readonly string[]) {
  return (value: unknown): Record<string, ApiKeyValidation> => {
    const source = isPlainObject(value) ? value : {};
    const map: Record<string, ApiKeyValidation> = {};
    for (const provider of providers) {
      const entry = normalizeValidation(source[provider]);
      if (entry) map[provider] = entry;
    }
    return map;
  };
}

// Defaults overlaid with the stored map; other providers' entries remain.
function keyMap(providers: readonly string[]) {
  return (value: unknown): Record<string, string> => {
    const map: Record<string, string> = Object.fromEntries(providers.map((provider) => [provider, ""]));
    if (isPlainObject(value))
      for (const [provider, key] of Object.entries(value)) map[provider] = typeof key === "string" ? key : "";
    return map;
  };
}

function computeBackends(value: unknown) {
  if (!Array.isArray(value)) return undefined;
  const kept = value.filter((item) => (limits.computeBackends as readonly unknown[]).includes(item));
  return kept.length > 0 ? kept : undefined;
}

const clamped = (fallback: number, min: number, max: number) => (value: unknown) => clampInt(value, fallback, min, max);
const choice =
  <T extends string>(allowed: readonly T[], fallback: T) =>
  (value: unknown) =>
    oneOf(value, allowed, fallback);
const flag = (fallback: boolean) => (value: unknown) => booleanOr(value, fallback);

type Rule = (value: unknown) => unknown;

export const assistantFieldRules: Record<string, Rule> = {
  ollamaBaseUrl: (value) => trimmedText(value),
  selectedOllamaModel: (value) => trimmedText(value),
  selectedChatModelProvider: choice(chatProviders, "ollama"),
  selectedChatModelId: (value) => trimmedText(value),
  followUpAgentEnabled: flag(true),
  followUpAgentUsesChatModel: flag(true),
  selectedFollowUpAgentProvider: choice(agentProviders, "ollama"),
  selectedFollowUpAgentModel: (value) => trimmedText(value),
  selectedBackgroundAgentProvider: choice(agentProviders, "ollama"),
  selectedBackgroundAgentModel: (value) => trimmedText(value),
  // An unknown mini-chat value falls back to the mini chat's own default.
  miniChatReasoningLevel: choice(reasoningLevels, "none"),
  miniChatVerbosityLevel: choice(verbosityLevels, "low"),
  miniChatOutputFormat: choice(outputFormats, "tables-lists"),
  reasoningLevel: choice(reasoningLevels, "medium"),
  verbosityLevel: choice(verbosityLevels, "medium"),
  temperatureEnabled: flag(true),
  temperature: (value) => {
    const number = numericValue(value);
    return number === null ? limits.temperature : Math.min(2, Math.max(0, roundTo(number, 1)));
  },
  topPEnabled: flag(true),
  topP: (value) => {
    const number = numericValue(value);
    return number === null ? limits.topP : Math.min(1, Math.max(0, roundTo(number, 2)));
  },
  contextWindowSize: (value) =>
    (limits.contextWindowChoices as readonly unknown[]).includes(value) ? value : limits.contextWindowDefault,
  assistantOutputFormat: choice(outputFormats, "hybrid"),
  assistantAdvancedRagTimeoutMs: clamped(limits.ragTimeoutMs, 400, 10000),
  assistantAdvancedWebSearchTimeoutMs: clamped(limits.webSearchTimeoutMs, 600, 15000),
  assistantAdvancedLocalFollowUpTimeoutMs: clamped(limits.localFollowUpTimeoutMs, 1500, 30000),
  assistantAdvancedCloudFollowUpTimeoutMs: clamped(limits.cloudFollowUpTimeoutMs, 1500, 30000),
  assistantAdvancedContextCompressionPercent: clamped(limits.contextCompressionPercent, 60, 100),
  assistantAdvancedOllamaNumParallel: clamped(limits.ollamaNumParallel, 1, 16),
  assistantAdvancedOllamaIdleTimeoutMs: clamped(limits.ollamaIdleTimeoutMs, 250, 10000),
  enabledOllamaModels: modelNames,
  enabledOpenAiCloudModels: catalogueFilter(cloudModelCatalogue.openai),
  enabledAnthropicCloudModels: catalogueFilter(cloudModelCatalogue.anthropic),
  enabledGoogleCloudModels: catalogueFilter(cloudModelCatalogue.gemini),
  enabledPerplexityCloudModels: catalogueFilter(cloudModelCatalogue.perplexity),
  zevraWebSearchEnabled: flag(false),
  apiKeys: keyMap(apiKeyProviders),
  apiKeyValidation: validationMap(apiKeyProviders),
  searchApiKeys: keyMap(searchKeyProviders),
  searchApiKeyValidation: validationMap(searchKeyProviders),
  ollamaSetupDismissed: (value) => value === true,
  ollamaPreferredComputeBackends: computeBackends,
};

function applyRule(record: JsonObject, field: string, value: unknown): void {
  const rule = assistantFieldRules[field];
  const normalized = rule ? rule(value) : value;
  if (normalized === undefined) delete record[field];
  else record[field] = normalized;
}

// Defaults, overlaid with the stored object, then every listed field through its
// rule. Anything that is no object counts as an empty one.
export function normalizeAssistantSettings(stored: unknown): AssistantSettings {
  const record: JsonObject = { ...assistantSettingsDefaults(), ...(isPlainObject(stored) ? stored : {}) };
  for (const field of Object.keys(assistantFieldRules)) applyRule(record, field, record[field]);
  return record as AssistantSettings;
}

// The current record overlaid with a patch: fields the patch names go through
// their rule (an explicit empty value is applied), the others stay as they are.
export function applyAssistantPatch(current: AssistantSettings, patch: JsonObject): AssistantSettings {
  const record: JsonObject = { ...current };
  for (const [field, value] of Object.entries(patch)) {
    if (value === undefined) continue;
    applyRule(record, field, value);
  }
  return record as AssistantSettings;
}
