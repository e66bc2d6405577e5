// The one cached list of the models an Ollama server has installed, keyed by
// its address. Every picker reads it through here, so fetching it again under
// `ollamaModelsPrefix` (the settings page's "Refresh", a restart of the server)
// reaches them all at once.
import { queryOptions } from "@tanstack/react-query";
import { listOllamaModelEntries } from "./chat-transport";

export const ollamaModelsPrefix = ["ollama-models"] as const;

// The address as the pickers key it: no surrounding space, no trailing slash;
// empty means none is set and nothing is asked.
export function ollamaModelsAddress(baseUrl: string | undefined): string {
  return (baseUrl ?? "").trim().replace(/\/+$/, "");
}

export function ollamaModelsQuery(baseUrl: string | undefined) {
  const address = ollamaModelsAddress(baseUrl);
  return queryOptions({
    queryKey: [...ollamaModelsPrefix, address] as const,
    queryFn: async () => (await listOllamaModelEntries(address)).map((entry) => entry.name),
    retry: false,
    staleTime: 30_000,
  });
}
