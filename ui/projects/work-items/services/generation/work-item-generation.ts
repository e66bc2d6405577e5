// One work-item generation run: checks what it needs, asks the chosen model
// (Ollama with the answer schema as its response format, any other provider
// through the shared chat client), reads the answer and returns the work items
// to create. Creating them is the caller's, so the run itself changes nothing.
import {
  abortError,
  assistantChatService,
  isAbortError,
  type AssistantChatService,
  type AssistantMessage,
  type ChatProviderId,
  type ModelChoice,
  type ReasoningLevel,
} from "../../../../ai";
import { createId, nowIso, type AssistantSettings, type CreateTaskInput, type Project } from "../../../../data";
import { generatedCreateInputs } from "./work-item-generation-items";
import { parseGeneratedWorkItems, type GeneratedWorkItemKind } from "./work-item-generation-parser";
import {
  generationAnswerSchema,
  generationSystemMessage,
  generationUserMessage,
  type GenerationScheduling,
  type GenerationSources,
} from "./work-item-generation-prompts";

export const projectNotLoadedMessage = "Project details are not available yet.";
export const modelMissingMessage = "Choose a local or cloud model before generating.";
export const generationCancelledMessage = "Work item generation cancelled.";
export const generationFailedMessage = "Generation failed.";
export const briefMissingMessage = (kind: GeneratedWorkItemKind) =>
  `Describe the ${kind === "risk" ? "risks" : "tasks"} you want to generate before starting.`;

export interface GenerationRunInput {
  kind: GeneratedWorkItemKind;
  count: number;
  reasoningLevel: ReasoningLevel;
  brief: string;
  scheduling: GenerationScheduling;
  model: ModelChoice | null;
  settings: AssistantSettings;
  project: Project | null | undefined;
  sources: Omit<GenerationSources, "project" | "brief">;
  narrativeIds: string[];
  documentIds: string[];
  signal?: AbortSignal;
}

function cancelled(): Error {
  const error = abortError();
  error.message = generationCancelledMessage;
  return error;
}

const message = (role: AssistantMessage["role"], content: string): AssistantMessage => ({
  id: createId("assistant-message"),
  role,
  content,
  createdAt: nowIso(),
});

function apiKeysOf(settings: AssistantSettings) {
  const key = (id: string) => settings.apiKeys[id] ?? "";
  return { openai: key("openai"), anthropic: key("anthropic"), gemini: key("gemini"), perplexity: key("perplexity") };
}

async function ask(
  input: GenerationRunInput,
  model: ModelChoice,
  messages: AssistantMessage[],
  chat: AssistantChatService,
) {
  if (model.provider === "ollama") {
    return chat.sendOllamaMessage(input.settings.ollamaBaseUrl, model.modelId, messages, {
      signal: input.signal,
      format: generationAnswerSchema(input.kind, input.scheduling),
      requestOptions: { temperature: 0.2, num_predict: 2600 },
    });
  }
  return chat.sendMessage({
    apiKeys: apiKeysOf(input.settings),
    baseUrl: input.settings.ollamaBaseUrl,
    messages,
    model: model.modelId,
    provider: model.provider as ChatProviderId,
    reasoningLevel: input.reasoningLevel,
    signal: input.signal,
    verbosityLevel: input.settings.verbosityLevel ?? "medium",
  });
}

// Rejects with one of the sentences above, the chat client's or the parser's
// message; a cancelled run rejects with an AbortError.
export async function runWorkItemGeneration(
  input: GenerationRunInput,
  chat: AssistantChatService = assistantChatService,
): Promise<CreateTaskInput[]> {
  if (!input.project) throw new Error(projectNotLoadedMessage);
  if (!input.model) throw new Error(modelMissingMessage);
  const brief = input.brief.trim();
  if (brief === "") throw new Error(briefMissingMessage(input.kind));
  const sources: GenerationSources = {
    ...input.sources,
    project: { name: input.project.name, description: input.project.description },
    brief,
  };
  const messages = [
    message("system", generationSystemMessage(input.kind, input.count, input.scheduling)),
    message("user", generationUserMessage(input.kind, input.count, input.scheduling, sources)),
  ];
  let reply: AssistantMessage;
  try {
    reply = await ask(input, input.model, messages, chat);
  } catch (error) {
    throw isAbortError(error) || input.signal?.aborted ? cancelled() : error;
  }
  if (input.signal?.aborted) throw cancelled();
  const items = parseGeneratedWorkItems(reply.content, input.kind, input.count, input.scheduling);
  return generatedCreateInputs(input.kind, items, input.scheduling, {
    projectId: input.project.id,
    modelId: input.model.modelId,
    modelProvider: input.model.provider,
    narrativeIds: input.narrativeIds,
    documentIds: input.documentIds,
    now: Date.now(),
  });
}

export const generatedTitle = (kind: GeneratedWorkItemKind, count: number) =>
  `${count} ${kind === "risk" ? "risks" : "tasks"} generated`;
