// Text to embedding vectors for the knowledge index. The provider chosen in the
// "vector-database-settings" is tried first (OpenAI through the native provider
// command, Ollama through the Ollama proxy); any failure, and every provider that
// has no embedding call here, answers the local hash embedding, so indexing and
// search never fail because a provider is down.
//
// A provider that just failed is not asked again for a short while: with the
// default settings (Ollama) and no Ollama running, each chunk would otherwise
// pay for one refused connection.
import { invoke } from "../../bridge";
import { requestOllamaJson } from "../../ai";
import { SettingsService, normalizeVectorDatabaseSettings, type VectorDatabaseSettings } from "../../data";

export interface EmbeddingOptions {
  openAiApiKey?: string;
  ollamaBaseUrl?: string;
}

export type EmbeddingSource = "openai" | "ollama" | "local";

export interface Embedding {
  vector: number[];
  provider: EmbeddingSource;
  // True when a provider was meant to answer but failed and the local hash
  // embedding stands in for it.
  fellBack: boolean;
}

export const embeddingInputLimit = 8000;
export const defaultOllamaEmbeddingBaseUrl = "http://localhost:11434";
const providerBackoffMs = 60_000;

export function localHashEmbedding(text: string, dimensions: number): number[] {
  const vector = new Array<number>(dimensions).fill(0);
  const lower = text.toLowerCase();
  if (!lower) return vector;
  const grams: string[] = [];
  if (lower.length < 3) grams.push(lower);
  else for (let i = 0; i + 3 <= lower.length; i += 1) grams.push(lower.slice(i, i + 3));
  for (const gram of grams) {
    let h = 0;
    for (let i = 0; i < gram.length; i += 1) h = (Math.imul(h, 31) + gram.charCodeAt(i)) >>> 0;
    vector[h % dimensions]! += 1;
  }
  const length = Math.hypot(...vector);
  return length === 0 ? vector : vector.map((value) => value / length);
}

export function fitVector(values: readonly number[], dimensions: number): number[] {
  const fitted = values.slice(0, dimensions).map((value) => (Number.isFinite(value) ? value : 0));
  while (fitted.length < dimensions) fitted.push(0);
  return fitted;
}

const failedUntil = new Map<string, number>();

function inBackoff(provider: string): boolean {
  return (failedUntil.get(provider) ?? 0) > Date.now();
}

// Whether the provider named in the settings would be asked right now; the
// index re-embeds sources that fell back once this is true again.
export function embeddingProviderAvailable(settings: VectorDatabaseSettings, options: EmbeddingOptions = {}): boolean {
  if (settings.embeddingProvider === "openai") return Boolean(options.openAiApiKey?.trim()) && !inBackoff("openai");
  if (settings.embeddingProvider === "ollama") return !inBackoff("ollama");
  return true;
}

export function resetEmbeddingBackoff(): void {
  failedUntil.clear();
}

function numbersOf(value: unknown): number[] | null {
  if (!Array.isArray(value) || value.length === 0) return null;
  return value.every((item) => typeof item === "number") ? (value as number[]) : null;
}

async function openAiEmbedding(text: string, dimensions: number, apiKey: string): Promise<number[]> {
  const reply = await invoke<{ data?: { embedding?: unknown }[] }>("request_openai_embeddings", {
    apiKey,
    body: { input: text.slice(0, embeddingInputLimit), model: "text-embedding-3-small", dimensions: Math.min(dimensions, 1536) },
  });
  const vector = numbersOf(reply?.data?.[0]?.embedding);
  if (!vector) throw new Error("OpenAI returned empty embedding");
  return vector;
}

async function ollamaEmbedding(text: string, settings: VectorDatabaseSettings, baseUrl: string): Promise<number[]> {
  const reply = await requestOllamaJson<{ embeddings?: unknown[] }>({
    baseUrl: baseUrl.trim() || defaultOllamaEmbeddingBaseUrl,
    path: "/api/embed",
    method: "POST",
    body: { model: settings.ollamaEmbeddingModel.trim() || "nomic-embed-text", input: text.slice(0, embeddingInputLimit) },
  });
  const vector = numbersOf(reply?.embeddings?.[0]);
  if (!vector) throw new Error("Ollama returned empty embedding");
  return vector;
}

async function readSettings(): Promise<VectorDatabaseSettings> {
  try {
    return await new SettingsService().getVectorDatabaseSettings();
  } catch {
    return normalizeVectorDatabaseSettings(null);
  }
}

export async function computeEmbedding(
  text: string,
  dimensions: number,
  options: EmbeddingOptions = {},
  settings?: VectorDatabaseSettings,
): Promise<Embedding> {
  const chosen = settings ?? (await readSettings());
  const apiKey = options.openAiApiKey?.trim() ?? "";
  let fellBack = false;
  if (chosen.embeddingProvider === "openai" && apiKey) {
    if (inBackoff("openai")) fellBack = true;
    else {
      try {
        return { vector: fitVector(await openAiEmbedding(text, dimensions, apiKey), dimensions), provider: "openai", fellBack };
      } catch (error) {
        failedUntil.set("openai", Date.now() + providerBackoffMs);
        console.warn("OpenAI embedding failed, falling back to local:", error);
        fellBack = true;
      }
    }
  } else if (chosen.embeddingProvider === "ollama") {
    if (inBackoff("ollama")) fellBack = true;
    else {
      try {
        const vector = await ollamaEmbedding(text, chosen, options.ollamaBaseUrl ?? "");
        return { vector: fitVector(vector, dimensions), provider: "ollama", fellBack };
      } catch (error) {
        failedUntil.set("ollama", Date.now() + providerBackoffMs);
        console.warn("Ollama embedding failed, falling back to local:", error);
        fellBack = true;
      }
    }
  }
  return { vector: localHashEmbedding(text, dimensions), provider: "local", fellBack };
}
