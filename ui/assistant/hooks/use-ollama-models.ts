// The model names the configured Ollama server lists, cached per address. No
// address means no request: the pickers say so instead of asking a default.
import { useQuery } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { listOllamaModelEntries } from "../../ai/api/chat-transport";
import { assistantQueryKeys } from "../api/query-keys";

export function useOllamaModels(baseUrl: string, enabled = true) {
  const address = baseUrl.trim();
  return useQuery({
    queryKey: assistantQueryKeys.ollamaModels(address),
    queryFn: async () => (await listOllamaModelEntries(address)).map((entry) => entry.name),
    enabled: enabled && address !== "" && isDesktopShell(),
    retry: false,
    staleTime: 30_000,
  });
}
