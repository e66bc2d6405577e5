// Cache keys of what the assistant subsystem reads from the native side.
// `ollamaModelsPrefix` refreshes the model lists of every address at once.
const ollamaModelsPrefix = ["ollama-models"] as const;

export const assistantQueryKeys = {
  ollamaModelsPrefix,
  ollamaModels: (baseUrl: string) => [...ollamaModelsPrefix, baseUrl] as const,
};
