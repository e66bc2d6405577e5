// The models a generation dialog (framework and strategy wizards) may use:
// local models of the configured Ollama server, fetched only while the dialog
// wants them, and the cloud models whose keys are usable.
import { useMemo } from "react";
import type { AssistantSettings } from "../../data";
import { preferredModelValue, type ModelOption, type ModelOptionGroup } from "../services/model-options";
import { useModelChoices } from "./use-model-choices";

export interface FrameworkGenerationModelsInput {
  assistantSettings: AssistantSettings | null | undefined;
  enabled: boolean;
  // Signed in, online and inside the desktop shell: the caller asks the sign-in.
  marluxAvailable: boolean;
}

export interface FrameworkGenerationModels {
  availableModelOptions: ModelOption[];
  groupedModelOptions: ModelOptionGroup[];
  normalizedBaseUrl: string;
  ollamaModelsLoading: boolean;
  preferredModelValue: string;
}

export function useFrameworkGenerationModels(input: FrameworkGenerationModelsInput): FrameworkGenerationModels {
  const choices = useModelChoices({
    settings: input.assistantSettings,
    surface: "generation",
    enabled: input.enabled,
    defaultModel: preferredModelValue,
    marluxAvailable: input.marluxAvailable,
  });
  return useMemo(
    () => ({
      availableModelOptions: choices.options,
      groupedModelOptions: choices.groups,
      normalizedBaseUrl: choices.address,
      ollamaModelsLoading: choices.fetching,
      preferredModelValue: choices.defaultValue,
    }),
    [choices],
  );
}
