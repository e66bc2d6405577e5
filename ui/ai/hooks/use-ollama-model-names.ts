// The model names the configured Ollama server lists, from the shared cache.
// No address means no request: the pickers say so instead of asking a default.
import { useQuery } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { ollamaModelsAddress, ollamaModelsQuery } from "../api/ollama-model-queries";

export function useOllamaModelNames(baseUrl: string | undefined, enabled = true) {
  return useQuery({
    ...ollamaModelsQuery(baseUrl),
    enabled: enabled && ollamaModelsAddress(baseUrl) !== "" && isDesktopShell(),
  });
}
