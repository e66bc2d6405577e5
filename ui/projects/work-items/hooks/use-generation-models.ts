// The models a work-item generation may use, grouped for the picker, and the
// one it starts on. Installed Ollama models are asked for only while the
// dialog is open and only when an Ollama address is set.
import { findOption, useModelChoices, type ModelOption } from "../../../ai";
import type { AssistantSettings } from "../../../data";
import { useMarluxAvailable } from "../../../workspace/auth/use-marlux-available";

// The background agent's model when offered, else the chat model, else the
// chosen local model, else the first offered.
export function defaultGenerationModel(settings: AssistantSettings, options: readonly ModelOption[]): string {
  const chosen =
    findOption(options, settings.selectedBackgroundAgentProvider || "ollama", settings.selectedBackgroundAgentModel) ??
    findOption(options, settings.selectedChatModelProvider, settings.selectedChatModelId) ??
    findOption(options, "ollama", settings.selectedOllamaModel) ??
    options[0];
  return chosen?.value ?? "";
}

export function useGenerationModels(settings: AssistantSettings | undefined, open: boolean) {
  const marluxAvailable = useMarluxAvailable();
  const choices = useModelChoices({
    settings,
    surface: "generation",
    enabled: open,
    defaultModel: defaultGenerationModel,
    marluxAvailable,
  });
  return {
    options: choices.options,
    groups: choices.groups,
    defaultValue: choices.defaultValue,
    loading: !settings || (choices.loading && open),
  };
}
