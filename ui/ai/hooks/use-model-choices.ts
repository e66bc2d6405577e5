// The options of a model picker built over the shared Ollama list, grouped by
// provider, and the one the picker starts on. Each surface brings its own
// rule for that starting model; the list is asked for only while `enabled`.
import { useMemo } from "react";
import type { AssistantSettings } from "../../data";
import {
  buildModelOptions,
  groupModelOptions,
  type ModelOption,
  type ModelOptionGroup,
  type ModelSurface,
} from "../services/model-options";
import { ollamaModelsAddress } from "../api/ollama-model-queries";
import { useOllamaModelNames } from "./use-ollama-model-names";

export type DefaultModelRule = (settings: AssistantSettings, options: readonly ModelOption[]) => string;

export interface ModelChoicesInput {
  settings: AssistantSettings | null | undefined;
  surface: ModelSurface;
  enabled: boolean;
  defaultModel: DefaultModelRule;
  marluxAvailable?: boolean;
}

export interface ModelChoices {
  options: ModelOption[];
  groups: ModelOptionGroup[];
  defaultValue: string;
  address: string;
  // The first answer is still awaited.
  loading: boolean;
  // Any answer, the first or a refresh, is awaited.
  fetching: boolean;
}

export function useModelChoices(input: ModelChoicesInput): ModelChoices {
  const { settings, surface, enabled, defaultModel, marluxAvailable } = input;
  const address = ollamaModelsAddress(settings?.ollamaBaseUrl);
  const ollama = useOllamaModelNames(address, enabled);
  const listed = ollama.data;
  return useMemo(() => {
    const ollamaModels = address !== "" ? (listed ?? []) : [];
    const options = settings ? buildModelOptions(surface, { settings, ollamaModels, marluxAvailable }) : [];
    return {
      options,
      groups: groupModelOptions(options),
      defaultValue: settings ? defaultModel(settings, options) : "",
      address,
      loading: address !== "" && ollama.isLoading,
      fetching: ollama.isFetching,
    };
  }, [settings, surface, defaultModel, marluxAvailable, address, listed, ollama.isLoading, ollama.isFetching]);
}
