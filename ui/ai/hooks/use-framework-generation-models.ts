// The models a generation dialog (framework and strategy wizards, work-item
// generation) may use: local models of the configured Ollama server, fetched
// only while the dialog wants them, and the cloud models whose keys are usable.
import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { isDesktopShell } from "../../bridge";
import type { AssistantSettings } from "../../data";
import { listOllamaModelEntries } from "../api/chat-transport";
import {
  buildModelOptions, groupModelOptions, preferredModelValue, type ModelOption, type ModelOptionGroup,
} from "../services/model-options";

export interface FrameworkGenerationModelsInput {
  assistantSettings: AssistantSettings | null | undefined;
  enabled: boolean;
  queryKeyPrefix: string;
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
  const settings = input.assistantSettings;
  const normalizedBaseUrl = (settings?.ollamaBaseUrl ?? "").trim().replace(/\/+$/, "");
  const ollama = useQuery({
    queryKey: [input.queryKeyPrefix, "ollama-models", normalizedBaseUrl],
    queryFn: async () => (await listOllamaModelEntries(normalizedBaseUrl)).map((entry) => entry.name),
    enabled: input.enabled && normalizedBaseUrl !== "" && isDesktopShell(),
    retry: false,
    staleTime: 30_000,
  });
  const listed = ollama.data;
  const { marluxAvailable } = input;
  return useMemo(() => {
    const options = settings ? buildModelOptions("generation", { settings, ollamaModels: listed ?? [], marluxAvailable }) : [];
    return {
      availableModelOptions: options,
      groupedModelOptions: groupModelOptions(options),
      normalizedBaseUrl,
      ollamaModelsLoading: ollama.isFetching,
      preferredModelValue: settings ? preferredModelValue(settings, options) : "",
    };
  }, [settings, listed, marluxAvailable, normalizedBaseUrl, ollama.isFetching]);
}
