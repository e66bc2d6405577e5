// What the "Vector Database" settings offer per embedding provider: models,
// supported and recommended dimensions, and the batch range with its hint.
import type { EmbeddingProvider, VectorDatabaseSettings } from "../../data";

export interface ProviderProfile {
  dimensions: number[];
  recommended: number[];
  batch: [number, number];
  suggestion: string;
  suggestionLabel: string;
}

export const cloudModels: Record<Exclude<EmbeddingProvider, "ollama">, string[]> = {
  openai: ["text-embedding-3-small", "text-embedding-3-large"],
  gemini: ["gemini-embedding-001", "text-embedding-004"],
  anthropic: [
    "voyage-3-large",
    "voyage-3.5",
    "voyage-3.5-lite",
    "voyage-code-3",
    "voyage-finance-2",
    "voyage-law-2",
    "voyage-multimodal-3",
  ],
  perplexity: ["pplx-embed-v1-0.6b", "pplx-embed-v1-4b", "pplx-embed-context-v1-0.6b", "pplx-embed-context-v1-4b"],
};

export const modelField: Record<EmbeddingProvider, keyof VectorDatabaseSettings> = {
  ollama: "ollamaEmbeddingModel",
  openai: "openAiEmbeddingModel",
  anthropic: "anthropicEmbeddingModel",
  gemini: "geminiEmbeddingModel",
  perplexity: "perplexityEmbeddingModel",
};

export function providerProfile(provider: EmbeddingProvider, ollamaModel: string): ProviderProfile {
  const cloud = { batch: [1, 128] as [number, number], suggestion: "16-32", suggestionLabel: "cloud" };
  switch (provider) {
    case "ollama": {
      const larger = /large|4b|7b/i.test(ollamaModel);
      return {
        dimensions: [384, 512, 768, 1024, 1536],
        recommended: [768],
        batch: [1, 64],
        suggestion: larger ? "4-12" : "8-16",
        suggestionLabel: larger ? "local larger model" : "local standard model",
      };
    }
    case "openai":
      return { dimensions: [1536, 3072], recommended: [1536, 3072], ...cloud };
    case "anthropic":
      return {
        dimensions: [256, 512, 1024, 2048],
        recommended: [1024],
        ...cloud,
        suggestionLabel: "cloud (Voyage via Anthropic docs)",
      };
    case "gemini":
      return { dimensions: [128, 256, 512, 768, 1024, 1536, 2048, 3072], recommended: [768, 1536, 3072], ...cloud };
    case "perplexity":
      return { dimensions: [1024, 2560], recommended: [1024, 2560], ...cloud };
  }
}

export function clampBatch(input: string, [min, max]: [number, number]): number {
  const value = Number(input);
  if (input.trim() === "" || !Number.isFinite(value)) return min;
  return Math.min(max, Math.max(min, Math.round(value)));
}

export function reindexSummary(result: {
  projectsIndexed: number;
  documentsIndexed: number;
  notesIndexed: number;
}): string {
  return `Reindexed ${result.projectsIndexed} projects (${result.documentsIndexed} documents, ${result.notesIndexed} notes).`;
}
