// The models a work-item generation may use, grouped for the picker, and the
// one it starts on. Installed Ollama models are asked for only while the
// dialog is open and only when an Ollama address is set.
import { useQuery } from "@tanstack/react-query";
import { assistantChatService, buildModelOptions, findOption, groupModelOptions, type ModelOption } from "../../../ai";
import { isDesktopShell } from "../../../bridge";
import type { AssistantSettings } from "../../../data";
import { useMarluxAvailable } from "../../../workspace/auth/use-marlux-available";

export const generationOllamaModelsKey = (baseUrl: string) => ["tasks", "generate", "ollama-models", baseUrl] as const;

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
  const baseUrl = settings?.ollamaBaseUrl.trim() ?? "";
  const ollama = useQuery({
    queryKey: generationOllamaModelsKey(baseUrl),
    queryFn: async () => (await assistantChatService.listOllamaModels(baseUrl)).map((entry) => entry.name),
    enabled: open && baseUrl !== "" && isDesktopShell(),
    retry: false,
    staleTime: 30_000,
  });
  const marluxAvailable = useMarluxAvailable();
  const options = settings
    ? buildModelOptions("generation", { settings, ollamaModels: baseUrl ? (ollama.data ?? []) : [], marluxAvailable })
    : [];
  return {
    options,
    groups: groupModelOptions(options),
    defaultValue: settings ? defaultGenerationModel(settings, options) : "",
    loading: !settings || (baseUrl !== "" && ollama.isLoading && open),
  };
}
