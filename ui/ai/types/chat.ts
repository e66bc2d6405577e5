// The chat records every AI surface shares: messages, attachments, usage, the
// provider ids and the "provider::model" choice value.

export const chatProviderIds = ["ollama", "marlux", "openai", "anthropic", "gemini", "perplexity"] as const;
export type ChatProviderId = (typeof chatProviderIds)[number];

export const cloudProviderIds = ["openai", "anthropic", "gemini", "perplexity"] as const;
export type CloudProviderId = (typeof cloudProviderIds)[number];

export type ReasoningLevel = "none" | "low" | "medium" | "high";
export type VerbosityLevel = "low" | "medium" | "high";

export type ApiKeys = Record<CloudProviderId, string>;

export const providerDisplayNames: Record<ChatProviderId, string> = {
  ollama: "Local",
  marlux: "Marlux Engine",
  openai: "ChatGPT",
  anthropic: "Claude",
  gemini: "Gemini",
  perplexity: "Perplexity",
};

// How messages name a provider's key ("Add a Gemini API key ...").
export const providerKeyLabels: Record<CloudProviderId, string> = {
  openai: "OpenAI",
  anthropic: "Anthropic",
  gemini: "Gemini",
  perplexity: "Perplexity",
};

export interface TokenUsage {
  inputTokens?: number;
  outputTokens?: number;
}

export interface AssistantAttachment {
  id: string;
  name: string;
  mimeType: string;
  kind: "document" | "image";
  extractedText?: string;
  summary?: string;
  dataUrl?: string;
}

export interface AssistantMessage {
  id: string;
  role: "system" | "user" | "assistant";
  content: string;
  createdAt: string;
  attachments?: AssistantAttachment[];
  modelId?: string;
  modelProvider?: ChatProviderId;
  citations?: string[];
  tokenUsage?: TokenUsage;
  contextWindowSize?: number;
  // Owned by the assistant surfaces and carried through unchanged here.
  contextTrace?: unknown;
  followUpPrompts?: string[];
  followUpPromptsPending?: boolean;
  followUpPromptsError?: boolean;
  usedWebSearch?: boolean;
  requestedWebSearch?: boolean;
  interrupted?: boolean;
  structuredContent?: unknown;
}

export interface ModelChoice {
  provider: ChatProviderId;
  modelId: string;
}

export function isChatProviderId(value: string): value is ChatProviderId {
  return (chatProviderIds as readonly string[]).includes(value);
}

// Splits at the first "::" only: Ollama model ids carry their own colons
// ("llama3:8b").
export function parseModelChoice(value: string): ModelChoice | null {
  const at = value.indexOf("::");
  if (at < 0) return null;
  const provider = value.slice(0, at);
  if (!isChatProviderId(provider)) return null;
  return { provider, modelId: value.slice(at + 2) };
}

export function formatModelChoice(choice: ModelChoice): string {
  return `${choice.provider}::${choice.modelId}`;
}

// Finite numbers only; usage exists when at least one side is known.
export function tokenUsageOf(input: unknown, output: unknown): TokenUsage | undefined {
  const inputTokens = typeof input === "number" && Number.isFinite(input) ? input : undefined;
  const outputTokens = typeof output === "number" && Number.isFinite(output) ? output : undefined;
  if (inputTokens === undefined && outputTokens === undefined) return undefined;
  const usage: TokenUsage = {};
  if (inputTokens !== undefined) usage.inputTokens = inputTokens;
  if (outputTokens !== undefined) usage.outputTokens = outputTokens;
  return usage;
}
