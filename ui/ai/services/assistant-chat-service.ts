// The one chat client of every AI feature. It is stateless: each call is given
// the keys, the Ollama address, the model and the tuning values by its caller,
// so several calls may run at once without touching each other.
import { createId, nowIso } from "../../data";
import { listOllamaModelEntries, routeMarluxChat, type OllamaModelEntry } from "../api/chat-transport";
import {
  providerKeyLabels,
  type ApiKeys,
  type AssistantMessage,
  type ChatProviderId,
  type ReasoningLevel,
  type VerbosityLevel,
} from "../types/chat";
import {
  sendAnthropicMessage,
  sendGeminiMessage,
  sendOpenAiMessage,
  sendPerplexityMessage,
  type CloudMessageOptions,
} from "./cloud-chat";
import { defaultMarluxModel } from "./marlux-reply";
import {
  sendOllamaDraftMessage,
  sendOllamaMessage,
  streamOllamaMessage,
  type OllamaDraftOptions,
  type OllamaRequestOptions,
  type OllamaSendOptions,
  type OllamaStreamOptions,
} from "./ollama-chat";
import { assembleReply } from "./provider-replies";

export const defaultContextWindowSize = 32768;
export const marluxModelMissing = "Choose Marlux Engine before sending a message.";
export const cloudModelMissing = "Choose a model before sending a message.";

export function missingKeyMessage(label: string): string {
  return `Add a ${label} API key before sending a message.`;
}

export interface SendMessageOptions {
  apiKeys: ApiKeys;
  baseUrl: string;
  contextWindowSize?: number;
  messages: AssistantMessage[];
  model: string;
  onChunk?: (piece: string) => void;
  ollamaIdleTimeoutMs?: number;
  provider: ChatProviderId | "none";
  reasoningLevel: ReasoningLevel;
  signal?: AbortSignal;
  temperature?: number;
  topP?: number;
  verbosityLevel?: VerbosityLevel;
}

export interface BackgroundTaskOptions {
  apiKeys: ApiKeys;
  baseUrl: string;
  model: string;
  provider: ChatProviderId | "none";
  signal?: AbortSignal;
  systemPrompt: string;
  userPrompt: string;
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

// Ollama's sampling and context options; absent when nothing is set.
export function ollamaChatOptions(options: {
  temperature?: number;
  topP?: number;
  contextWindowSize?: number;
}): OllamaRequestOptions | undefined {
  const built: OllamaRequestOptions = {};
  if (Number.isFinite(options.temperature)) built.temperature = clamp(options.temperature!, 0, 2);
  if (Number.isFinite(options.topP)) built.top_p = clamp(options.topP!, 0, 1);
  if (Number.isFinite(options.contextWindowSize) && options.contextWindowSize! > 0) {
    built.num_ctx = Math.round(options.contextWindowSize!);
  }
  return Object.keys(built).length > 0 ? built : undefined;
}

function newMessage(role: AssistantMessage["role"], content: string): AssistantMessage {
  return { id: createId("assistant-message"), role, content, createdAt: nowIso() };
}

export class AssistantChatService {
  listOllamaModels(baseUrl: string): Promise<OllamaModelEntry[]> {
    return listOllamaModelEntries(baseUrl);
  }

  sendOllamaMessage(baseUrl: string, model: string, messages: AssistantMessage[], options?: OllamaSendOptions) {
    return sendOllamaMessage(baseUrl, model, messages, options);
  }

  sendOllamaDraftMessage(baseUrl: string, model: string, messages: AssistantMessage[], options?: OllamaDraftOptions) {
    return sendOllamaDraftMessage(baseUrl, model, messages, options);
  }

  streamOllamaMessage(baseUrl: string, model: string, messages: AssistantMessage[], options?: OllamaStreamOptions) {
    return streamOllamaMessage(baseUrl, model, messages, options);
  }

  sendOpenAiMessage = sendOpenAiMessage;
  sendAnthropicMessage = sendAnthropicMessage;
  sendGeminiMessage = sendGeminiMessage;
  sendPerplexityMessage = sendPerplexityMessage;

  async sendMessage(options: SendMessageOptions): Promise<AssistantMessage> {
    const contextWindowSize = options.contextWindowSize ?? defaultContextWindowSize;
    const reply = await this.dispatch(options, contextWindowSize);
    return { ...reply, contextWindowSize };
  }

  async sendBackgroundAgentTask(options: BackgroundTaskOptions): Promise<string> {
    const messages = [newMessage("system", options.systemPrompt), newMessage("user", options.userPrompt)];
    if (options.provider === "ollama") {
      const reply = await this.sendOllamaMessage(options.baseUrl, options.model, messages, {
        requestOptions: { num_predict: 160, temperature: 0.2 },
        signal: options.signal,
      });
      return reply.content.trim();
    }
    const reply = await this.sendMessage({
      apiKeys: options.apiKeys,
      baseUrl: options.baseUrl,
      messages,
      model: options.model,
      provider: options.provider,
      reasoningLevel: "none",
      signal: options.signal,
      verbosityLevel: "low",
    });
    return reply.content.trim();
  }

  private async dispatch(options: SendMessageOptions, contextWindowSize: number): Promise<AssistantMessage> {
    const { provider } = options;
    if (provider === "ollama") {
      return this.streamOllamaMessage(options.baseUrl, options.model, options.messages, {
        idleTimeoutMs: options.ollamaIdleTimeoutMs,
        requestOptions: ollamaChatOptions({ temperature: options.temperature, topP: options.topP, contextWindowSize }),
        signal: options.signal,
        onChunk: options.onChunk,
      });
    }
    if (provider === "marlux") return this.sendMarlux(options);
    if (provider === "none" || options.model.trim() === "") throw new Error(cloudModelMissing);
    const apiKey = options.apiKeys[provider] ?? "";
    if (apiKey.trim() === "") throw new Error(missingKeyMessage(providerKeyLabels[provider]));
    const cloud: CloudMessageOptions = {
      apiKey,
      messages: options.messages,
      model: options.model,
      reasoningLevel: options.reasoningLevel,
      signal: options.signal,
      temperature: options.temperature,
      topP: options.topP,
    };
    const reply =
      provider === "openai"
        ? await this.sendOpenAiMessage({ ...cloud, verbosityLevel: options.verbosityLevel })
        : provider === "anthropic"
          ? await this.sendAnthropicMessage(cloud)
          : provider === "gemini"
            ? await this.sendGeminiMessage(cloud)
            : await this.sendPerplexityMessage(cloud);
    options.onChunk?.(reply.content);
    return reply;
  }

  private async sendMarlux(options: SendMessageOptions): Promise<AssistantMessage> {
    if (options.model.trim() === "") throw new Error(marluxModelMissing);
    const routed = await routeMarluxChat({
      messages: options.messages,
      model: options.model,
      reasoningLevel: options.reasoningLevel,
      temperature: options.temperature,
      topP: options.topP,
      verbosityLevel: options.verbosityLevel,
    });
    const reply = assembleReply(
      {
        answer: routed.content,
        reasoning: "",
        tag: "reasoning",
        citations: routed.citations,
        tokenUsage: routed.tokenUsage,
      },
      { modelId: routed.modelId ?? defaultMarluxModel, provider: "marlux" },
    );
    options.onChunk?.(reply.content);
    return reply;
  }
}

// The shared instance every feature uses.
export const assistantChatService = new AssistantChatService();
