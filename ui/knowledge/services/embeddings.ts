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
import { requestOpenAiEmbeddings } from "../api/embedding-commands";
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
  settings: VectorDatabaseSettings,
  dimensions: number,
  options: EmbeddingOptions = {},
): Promise<boolean> {
  const provider = askedProvider(settings, options);
  if (provider === null) return true;
  const health = providerHealth.get(provider);
  if (health?.answered) return true;
  if (inBackoff(provider)) return false;
  const running = probes.get(provider);
  if (running) return running;
  const probe: Promise<boolean> = computeEmbedding(probeText, dimensions, options, settings)
    .then(
      (embedding) => !embedding.fellBack,
      () => false,
    )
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

// One vector per text, in order, or the provider's answer counts as failed.
function vectorsOf(values: readonly unknown[] | undefined, count: number, provider: string): number[][] {
  const vectors = (values ?? []).map(numbersOf);
  if (vectors.length !== count || vectors.some((vector) => vector === null))
    throw new Error(`${provider} returned empty embedding`);
  return vectors as number[][];
}

// Both providers take a list of inputs in one request and answer the vectors
// in the same order (OpenAI numbers each with its index).
async function openAiEmbeddings(texts: readonly string[], dimensions: number, apiKey: string): Promise<number[][]> {
  const reply = await requestOpenAiEmbeddings(apiKey, {
    input:
      texts.length === 1
        ? texts[0]!.slice(0, embeddingInputLimit)
        : texts.map((text) => text.slice(0, embeddingInputLimit)),
    model: "text-embedding-3-small",
    dimensions: Math.min(dimensions, 1536),
  });
  const data = [...(reply?.data ?? [])];
  if (data.every((item) => typeof item.index === "number"))
    data.sort((a, b) => (a.index as number) - (b.index as number));
  return vectorsOf(
    data.map((item) => item.embedding),
    texts.length,
    "OpenAI",
  );
}

async function ollamaEmbeddings(
  texts: readonly string[],
  settings: VectorDatabaseSettings,
  baseUrl: string,
): Promise<number[][]> {
  const reply = await requestOllamaJson<{ embeddings?: unknown[] }>({
    baseUrl: baseUrl.trim() || defaultOllamaEmbeddingBaseUrl,
    path: "/api/embed",
    method: "POST",
    body: {
      model: settings.ollamaEmbeddingModel.trim() || "nomic-embed-text",
      input:
        texts.length === 1
          ? texts[0]!.slice(0, embeddingInputLimit)
          : texts.map((text) => text.slice(0, embeddingInputLimit)),
    },
  });
  return vectorsOf(reply?.embeddings, texts.length, "Ollama");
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
  return (await computeEmbeddings([text], dimensions, options, settings))[0]!;
}

// The texts embedded in one provider request; a failed request falls back for
// every text of it.
export async function computeEmbeddings(
  texts: readonly string[],
  dimensions: number,
  options: EmbeddingOptions = {},
  settings?: VectorDatabaseSettings,
): Promise<Embedding[]> {
  if (texts.length === 0) return [];
  const chosen = settings ?? (await readSettings());
  const provider = askedProvider(chosen, options);
  const local = (fellBack: boolean) =>
    texts.map((text): Embedding => ({ vector: localHashEmbedding(text, dimensions), provider: "local", fellBack }));
  if (provider === null) return local(false);
  if (inBackoff(provider)) return local(true);
  try {
    const vectors =
      provider === "openai"
        ? await openAiEmbeddings(texts, dimensions, options.openAiApiKey?.trim() ?? "")
        : await ollamaEmbeddings(texts, chosen, options.ollamaBaseUrl ?? "");
    recordAnswer(provider);
    return vectors.map((vector) => ({ vector: fitVector(vector, dimensions), provider, fellBack: false }));
  } catch (error) {
    recordFailure(provider);
    console.warn(`${provider === "openai" ? "OpenAI" : "Ollama"} embedding failed, falling back to local:`, error);
    return local(true);
  }
}
