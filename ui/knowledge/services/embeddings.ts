// Text to embedding vectors for the knowledge index. The provider chosen in the
// "vector-database-settings" is tried first (OpenAI through the native provider
// command, Ollama through the Ollama proxy); any failure, and every provider that
// has no embedding call here, answers the local hash embedding, so indexing and
// search never fail because a provider is down.
//
// A provider that just failed is not asked again for a short while: with the
// default settings (Ollama) and no Ollama running, each chunk would otherwise
// pay for one refused connection. Whether a provider answers again is learnt
// from one short probe embedding, so the index can tell when sources that fell
// back are worth embedding again without redoing them while it is still down.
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

type EmbeddingProvider = Exclude<EmbeddingSource, "local">;
type ProviderHealth = { answered: true } | { answered: false; retryAt: number };

// Per provider, the outcome of its last embedding request in this run.
const providerHealth = new Map<EmbeddingProvider, ProviderHealth>();
const probes = new Map<EmbeddingProvider, Promise<boolean>>();
const probeText = "embedding probe";

function inBackoff(provider: EmbeddingProvider): boolean {
  const health = providerHealth.get(provider);
  return health !== undefined && !health.answered && health.retryAt > Date.now();
}

function recordAnswer(provider: EmbeddingProvider): void {
  providerHealth.set(provider, { answered: true });
}

function recordFailure(provider: EmbeddingProvider): void {
  providerHealth.set(provider, { answered: false, retryAt: Date.now() + providerBackoffMs });
}

// The provider the settings name, when it has an embedding call here and can be asked.
function askedProvider(settings: VectorDatabaseSettings, options: EmbeddingOptions): EmbeddingProvider | null {
  if (settings.embeddingProvider === "openai") return options.openAiApiKey?.trim() ? "openai" : null;
  if (settings.embeddingProvider === "ollama") return "ollama";
  return null;
}

// Whether embedding again now would give provider vectors rather than another
// fallback. A provider whose last request answered is taken at its word; one
// still backing off is not asked; otherwise one probe embedding, shared by
// every caller that asks at the same time, decides (and a failed probe starts
// a new backoff). Settings without a provider call answer true: the local
// embedding is then the intended one.
export async function embeddingProviderAnswers(
  settings: VectorDatabaseSettings, dimensions: number, options: EmbeddingOptions = {},
): Promise<boolean> {
  const provider = askedProvider(settings, options);
  if (provider === null) return true;
  const health = providerHealth.get(provider);
  if (health?.answered) return true;
  if (inBackoff(provider)) return false;
  const running = probes.get(provider);
  if (running) return running;
  const probe: Promise<boolean> = computeEmbedding(probeText, dimensions, options, settings)
    .then((embedding) => !embedding.fellBack, () => false)
    .finally(() => {
      if (probes.get(provider) === probe) probes.delete(provider);
    });
  probes.set(provider, probe);
  return probe;
}

export function resetEmbeddingBackoff(): void {
  providerHealth.clear();
  probes.clear();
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
  const provider = askedProvider(chosen, options);
  if (provider === null) return { vector: localHashEmbedding(text, dimensions), provider: "local", fellBack: false };
  if (inBackoff(provider)) return { vector: localHashEmbedding(text, dimensions), provider: "local", fellBack: true };
  try {
    const vector = provider === "openai"
      ? await openAiEmbedding(text, dimensions, options.openAiApiKey?.trim() ?? "")
      : await ollamaEmbedding(text, chosen, options.ollamaBaseUrl ?? "");
    recordAnswer(provider);
    return { vector: fitVector(vector, dimensions), provider, fellBack: false };
  } catch (error) {
    recordFailure(provider);
    console.warn(`${provider === "openai" ? "OpenAI" : "Ollama"} embedding failed, falling back to local:`, error);
    return { vector: localHashEmbedding(text, dimensions), provider: "local", fellBack: true };
  }
}
