// One model call of an insight generation: Ollama gets the answer's JSON
// schema as its format and fixed sampling options; a cloud provider gets the
// chosen reasoning level and the assistant's verbosity. The request carries
// the run's abort signal.
import { assistantChatService, parseModelChoice, type AssistantMessage } from "../../ai";
import type { AssistantSettings, ReasoningLevel } from "../../data";

export interface InsightModelCall {
  settings: AssistantSettings;
  modelValue: string;
  reasoningLevel: ReasoningLevel;
  system: { id: string; content: string };
  user: { id: string; content: string };
  schema: unknown;
  numPredict: number;
  signal: AbortSignal;
  // Used when the Ollama address is empty; otherwise the empty address is an error of its own.
  defaultOllamaBaseUrl?: string;
}

export const ollamaAddressMissing = "Configure Ollama base URL in settings.";

export async function callInsightModel(call: InsightModelCall): Promise<string> {
  const choice = parseModelChoice(call.modelValue);
  if (!choice) throw new Error("Choose a model before generating.");
  const createdAt = new Date().toISOString();
  const messages: AssistantMessage[] = [
    { id: call.system.id, role: "system", content: call.system.content, createdAt },
    { id: call.user.id, role: "user", content: call.user.content, createdAt },
  ];
  if (choice.provider === "ollama") {
    const baseUrl = call.settings.ollamaBaseUrl.trim() || call.defaultOllamaBaseUrl || "";
    if (!baseUrl) throw new Error(ollamaAddressMissing);
    const reply = await assistantChatService.sendOllamaMessage(baseUrl, choice.modelId, messages, {
      format: call.schema,
      requestOptions: { temperature: 0.25, num_predict: call.numPredict },
      signal: call.signal,
    });
    return reply.content;
  }
  const keys = call.settings.apiKeys;
  const reply = await assistantChatService.sendMessage({
    apiKeys: {
      openai: keys.openai ?? "",
      anthropic: keys.anthropic ?? "",
      gemini: keys.gemini ?? "",
      perplexity: keys.perplexity ?? "",
    },
    baseUrl: call.settings.ollamaBaseUrl,
    messages,
    model: choice.modelId,
    provider: choice.provider,
    reasoningLevel: call.reasoningLevel,
    signal: call.signal,
    temperature: 0.25,
    verbosityLevel: call.settings.verbosityLevel || "medium",
  });
  return reply.content;
}

export const pause = (ms: number, signal?: AbortSignal) =>
  new Promise<void>((resolve, reject) => {
    const timer = setTimeout(resolve, ms);
    signal?.addEventListener(
      "abort",
      () => {
        clearTimeout(timer);
        reject(new DOMException("Aborted", "AbortError"));
      },
      { once: true },
    );
  });
