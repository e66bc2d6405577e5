// One chat turn with a cloud provider through the native provider command: the
// provider's body goes out, its reply comes back as one assistant message.
import { requestProviderChat } from "../api/chat-transport";
import type { AssistantMessage, CloudProviderId, ReasoningLevel, VerbosityLevel } from "../types/chat";
import {
  anthropicRequestBody,
  geminiApiModel,
  geminiRequestBody,
  openAiRequestBody,
  perplexityRequestBody,
  type CloudRequestInput,
} from "./provider-requests";
import {
  assembleReply,
  readAnthropicReply,
  readGeminiReply,
  readOpenAiReply,
  readPerplexityReply,
  type ProviderReply,
} from "./provider-replies";

export interface CloudMessageOptions {
  apiKey: string;
  messages: AssistantMessage[];
  model: string;
  reasoningLevel: ReasoningLevel;
  signal?: AbortSignal;
  temperature?: number;
  topP?: number;
}

async function exchange(
  provider: CloudProviderId,
  options: CloudMessageOptions,
  body: unknown,
  read: (reply: unknown) => ProviderReply,
  commandModel?: string,
): Promise<AssistantMessage> {
  const reply = await requestProviderChat({
    apiKey: options.apiKey,
    body,
    model: commandModel,
    provider,
    signal: options.signal,
  });
  return assembleReply(read(reply), { modelId: options.model, provider });
}

function requestInput(options: CloudMessageOptions): CloudRequestInput {
  return {
    messages: options.messages,
    model: options.model,
    reasoningLevel: options.reasoningLevel,
    temperature: options.temperature,
    topP: options.topP,
  };
}

export function sendOpenAiMessage(options: CloudMessageOptions & { verbosityLevel?: VerbosityLevel }) {
  const body = openAiRequestBody({ ...requestInput(options), verbosityLevel: options.verbosityLevel });
  return exchange("openai", options, body, readOpenAiReply);
}

export function sendAnthropicMessage(options: CloudMessageOptions) {
  return exchange("anthropic", options, anthropicRequestBody(requestInput(options)), readAnthropicReply);
}

// The command puts the API id into the URL; the reply keeps the catalogue id.
export function sendGeminiMessage(options: CloudMessageOptions) {
  return exchange(
    "gemini",
    options,
    geminiRequestBody(requestInput(options)),
    readGeminiReply,
    geminiApiModel(options.model),
  );
}

export async function sendPerplexityMessage(options: CloudMessageOptions) {
  const body = perplexityRequestBody(requestInput(options));
  return exchange("perplexity", options, body, readPerplexityReply, options.model);
}
