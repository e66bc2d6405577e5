// The one AI request of every planning wizard: a system and a user prompt to
// the chosen model, answering the model's text. A local model gets the
// answer's JSON schema as its format and is read as a stream, so a long draft
// on a slow machine ends only when Ollama falls silent, not after a fixed time.
import {
  assistantChatService,
  isChatProviderId,
  parseModelChoice,
  supportsReasoning,
  type AssistantMessage,
} from "../../../ai";
import { createId, nowIso, type AssistantSettings, type ReasoningLevel, type VerbosityLevel } from "../../../data";

export interface FrameworkDraftRequest {
  settings: AssistantSettings | null | undefined;
  modelValue: string;
  systemPrompt: string;
  userPrompt: string;
  schema: unknown;
  numPredict: number;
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

export async function requestFrameworkDraft(request: FrameworkDraftRequest): Promise<string> {
  const choice = parseModelChoice(request.modelValue);
  if (!choice || !isChatProviderId(choice.provider))
    throw new Error("Choose a local or cloud model before continuing.");
  const messages = [message("system", request.systemPrompt), message("user", request.userPrompt)];
  const settings = request.settings;
  if (choice.provider === "ollama") {
    const reply = await assistantChatService.sendOllamaDraftMessage(
      (settings?.ollamaBaseUrl ?? "").trim(),
      choice.modelId,
      messages,
      {
        signal: request.signal,
        format: request.schema,
        requestOptions: { temperature: 0.2, num_predict: request.numPredict },
      },
    );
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
    baseUrl: (settings?.ollamaBaseUrl ?? "").trim(),
    messages,
    model: choice.modelId,
    provider: choice.provider,
    reasoningLevel: supportsReasoning(choice.provider, choice.modelId) ? request.reasoningLevel : "none",
    signal: request.signal,
    verbosityLevel: request.verbosityLevel,
  });
  return reply.content;
}
