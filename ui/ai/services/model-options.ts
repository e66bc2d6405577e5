// The model lists every picker shows. Local models come from the configured
// Ollama server, cloud models from the catalogue; each surface decides how
// sure it must be of a provider's key before offering that provider's models.
import type { AssistantSettings } from "../../data";
import { formatModelChoice, providerDisplayNames, type ChatProviderId, type CloudProviderId } from "../types/chat";
import { getApiKeyState, isApiKeyUsable } from "./api-key-state";
import { formatModelName, marluxModelId, modelCatalogue, supportsReasoning } from "./model-catalogue";

export interface ModelOption {
  id: string;
  label: string;
  provider: ChatProviderId;
  providerLabel: string;
  reasoningSupported: boolean;
  // The stored choice, "provider::model".
  value: string;
}

export type ModelSurface = "assistant" | "mini-chat" | "settings" | "generation";

export interface ModelOptionSources {
  settings: AssistantSettings;
  // Names the Ollama server listed; empty while loading or unreachable.
  ollamaModels: readonly string[];
  // Signed in and online: the hosted routing model may be offered.
  marluxAvailable?: boolean;
  // Providers whose key is being checked right now.
  pendingProviders?: ReadonlySet<string>;
}

export const enabledModelFields: Record<CloudProviderId, keyof AssistantSettings> = {
  openai: "enabledOpenAiCloudModels",
  anthropic: "enabledAnthropicCloudModels",
  gemini: "enabledGoogleCloudModels",
  perplexity: "enabledPerplexityCloudModels",
};

// Pickers list providers in this order, grouped by their label.
export const providerOrder: readonly ChatProviderId[] = [
  "ollama",
  "marlux",
  "anthropic",
  "gemini",
  "openai",
  "perplexity",
];

export function modelOption(provider: ChatProviderId, id: string): ModelOption {
  return {
    id,
    label: provider === "ollama" ? id : formatModelName(id),
    provider,
    providerLabel: providerDisplayNames[provider],
    reasoningSupported: supportsReasoning(provider, id),
    value: formatModelChoice({ provider, modelId: id }),
  };
}

export const sortOllamaNames = (names: readonly string[]) =>
  [...names].sort((a, b) => a.localeCompare(b, undefined, { numeric: true, sensitivity: "base" }));

// Local models the user left on; every listed model while no list is stored.
export function enabledOllamaNames(settings: AssistantSettings, listed: readonly string[]): string[] {
  const names = sortOllamaNames([...new Set(listed)]);
  const enabled = settings.enabledOllamaModels;
  return Array.isArray(enabled) ? names.filter((name) => enabled.includes(name)) : names;
}

export function enabledCloudModels(settings: AssistantSettings, provider: CloudProviderId): string[] {
  const catalogue = modelCatalogue[provider] as readonly string[];
  const enabled = settings[enabledModelFields[provider]];
  return Array.isArray(enabled) ? catalogue.filter((id) => enabled.includes(id)) : [...catalogue];
}

function keyPasses(
  surface: ModelSurface,
  settings: AssistantSettings,
  provider: CloudProviderId,
  pending?: ReadonlySet<string>,
) {
  const state = getApiKeyState(provider, settings.apiKeys[provider], {
    validation: settings.apiKeyValidation[provider],
    isPending: pending?.has(provider),
  });
  return surface === "settings" ? state === "valid" : isApiKeyUsable(state);
}

function appendSelection(options: ModelOption[], provider: string, modelId: string) {
  if (provider === "none" || modelId.trim() === "" || !(provider in providerDisplayNames)) return;
  if (options.some((option) => option.provider === provider && option.id === modelId)) return;
  options.push(modelOption(provider as ChatProviderId, modelId));
}

export function buildModelOptions(surface: ModelSurface, sources: ModelOptionSources): ModelOption[] {
  const { settings } = sources;
  const options: ModelOption[] = [];
  let local = enabledOllamaNames(settings, sources.ollamaModels);
  const selectedLocal = settings.selectedOllamaModel.trim();
  // The mini chat keeps the user's local model on top, even while the server does not list it.
  if (surface === "mini-chat" && selectedLocal)
    local = [selectedLocal, ...local.filter((name) => name !== selectedLocal)];
  for (const provider of providerOrder) {
    if (provider === "ollama") options.push(...local.map((name) => modelOption("ollama", name)));
    else if (provider === "marlux") {
      if (sources.marluxAvailable) options.push(modelOption("marlux", marluxModelId));
    } else if (keyPasses(surface, settings, provider, sources.pendingProviders)) {
      options.push(...enabledCloudModels(settings, provider).map((id) => modelOption(provider, id)));
    }
  }
  if (surface === "settings") {
    appendSelection(options, settings.selectedChatModelProvider, settings.selectedChatModelId);
    appendSelection(options, settings.selectedFollowUpAgentProvider, settings.selectedFollowUpAgentModel);
    appendSelection(options, settings.selectedBackgroundAgentProvider, settings.selectedBackgroundAgentModel);
  }
  return options;
}

export interface ModelOptionGroup {
  label: string;
  options: ModelOption[];
}

// Groups in the order their first option appears, which is provider order.
export function groupModelOptions(options: readonly ModelOption[]): ModelOptionGroup[] {
  const groups: ModelOptionGroup[] = [];
  for (const option of options) {
    const group = groups.find((g) => g.label === option.providerLabel);
    if (group) group.options.push(option);
    else groups.push({ label: option.providerLabel, options: [option] });
  }
  return groups;
}

export const findOption = (options: readonly ModelOption[], provider: string, modelId: string) =>
  options.find((option) => option.provider === provider && option.id === modelId);

// The choice value a generation dialog starts on: the selected chat model when
// offered, else the selected local model, else the first option.
export function preferredModelValue(settings: AssistantSettings, options: readonly ModelOption[]): string {
  const chosen =
    findOption(options, settings.selectedChatModelProvider, settings.selectedChatModelId) ??
    findOption(options, "ollama", settings.selectedOllamaModel) ??
    options[0];
  return chosen?.value ?? "";
}
