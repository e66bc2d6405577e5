// One request of a news feed dialog to the model the user picked: Ollama
// gets the answer's JSON schema as its format with fixed sampling options, a
// cloud model the chosen reasoning and verbosity levels. Both answer the
// model's text.
import {
  assistantChatService,
  isChatProviderId,
  parseModelChoice,
  supportsReasoning,
  type AssistantMessage,
} from "../../ai";
import { createId, nowIso, type AssistantSettings, type ReasoningLevel, type VerbosityLevel } from "../../data";

export interface WizardChatRequest {
  settings: AssistantSettings | null | undefined;
  modelValue: string;
  systemPrompt: string;
  userPrompt: string;
  schema: unknown;
  ollamaOptions: { temperature: number; num_predict: number };
  reasoningLevel: ReasoningLevel;
  verbosityLevel: VerbosityLevel;
  signal?: AbortSignal;
}

const message = (role: AssistantMessage["role"], content: string): AssistantMessage => ({
  id: createId("assistant-message"),
  role,
  content,
  createdAt: nowIso(),
});

export const invalidModelSelection = "Invalid model selection.";

export async function requestWizardReply(request: WizardChatRequest): Promise<string> {
  const choice = parseModelChoice(request.modelValue);
  if (!choice || !isChatProviderId(choice.provider)) throw new Error(invalidModelSelection);
  const messages = [message("system", request.systemPrompt), message("user", request.userPrompt)];
  const settings = request.settings;
  const baseUrl = (settings?.ollamaBaseUrl ?? "").trim();
  if (choice.provider === "ollama") {
    const reply = await assistantChatService.sendOllamaMessage(baseUrl, choice.modelId, messages, {
      signal: request.signal,
      format: request.schema,
      requestOptions: request.ollamaOptions,
    });
    return reply.content;
  }
  const keys = settings?.apiKeys ?? {};
  const reply = await assistantChatService.sendMessage({
    apiKeys: {
      openai: keys.openai ?? "",
      anthropic: keys.anthropic ?? "",
      gemini: keys.gemini ?? "",
      perplexity: keys.perplexity ?? "",
    },
    baseUrl,
    messages,
    model: choice.modelId,
    provider: choice.provider,
    reasoningLevel: supportsReasoning(choice.provider, choice.modelId) ? request.reasoningLevel : "none",
    signal: request.signal,
    verbosityLevel: request.verbosityLevel,
  });
  return reply.content;
}
