// Cache keys of what the assistant subsystem reads from the native side.
export const assistantQueryKeys = {
  ollamaModels: (baseUrl: string) => ["ollama-models", baseUrl] as const,
};
