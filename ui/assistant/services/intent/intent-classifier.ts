// Classifies a question before retrieval: the keyword rules first; when none
// matches and the chat model is a cloud or hosted one, a short model call
// bounded by 3.5 s whose answers are cached per question; else the default
// project-chat classification. Classification never fails its caller.
import { assistantChatService, type ApiKeys, type AssistantMessage, type ChatProviderId } from "../../../ai";
import { createId, nowIso } from "../../../data";
import { abortable, linkSignals } from "../abort-signals";
import { matchIntentRule } from "./intent-rules";
import type { IntentClassification, IntentConfidence } from "./intent-types";

export interface ClassifierConfig {
  apiKeys: ApiKeys;
  baseUrl: string;
  model: string;
  provider: ChatProviderId | "none";
  signal?: AbortSignal;
}

export interface ClassifierChat {
  sendMessage(options: Parameters<typeof assistantChatService.sendMessage>[0]): Promise<AssistantMessage>;
}

export const classifierTimeoutMs = 3500;
export const classificationCacheLimit = 300;

export const defaultClassificationReasoning =
  "Used default project-chat classification because no heuristic matched and the LLM classifier was unavailable.";

export function defaultClassification(): IntentClassification {
  return {
    intent: "general_project_chat",
    confidence: "low",
    suggestedSources: {
      planning: ["objective", "status"],
      artifacts: ["completion_rate", "priority_focus", "blocked"],
      insights: ["recommendations", "attention"],
      knowledge: true,
    },
    reasoning: defaultClassificationReasoning,
    via: "default",
  };
}

export const classifierSystemPrompt = [
  "Classify the user query for project-context retrieval.",
  "Return JSON only.",
  'Schema: {"intent":string,"confidence":"low"|"medium"|"high","planning":string[],"knowledge":boolean,"artifacts":string[],"insights":string[],"reasoning":string}.',
  "Allowed strategy values: objective, assumptions, risks, milestones, dependencies, execution, priorities, status, question.",
  "Allowed artifacts values: overdue, blocked, upcoming_milestones, completion_rate, recent_changes, owners_waiting, stale_items, priority_focus.",
  "Allowed insights values: recommendations, progress, trends, news, attention.",
].join(" ");

// FNV-1a over the UTF-16 code units, as an unsigned decimal string.
export function questionHash(text: string): string {
  let hash = 2166136261;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return String(hash >>> 0);
}

// Model answers per question, oldest out once the limit is reached so a long
// session does not grow it without end.
const cache = new Map<string, IntentClassification>();

export function clearClassificationCache(): void {
  cache.clear();
}

function remember(key: string, value: IntentClassification): void {
  cache.delete(key);
  cache.set(key, value);
  while (cache.size > classificationCacheLimit) cache.delete(cache.keys().next().value!);
}

const textList = (value: unknown): string[] =>
  Array.isArray(value)
    ? value
        .filter((item) => typeof item === "string")
        .map((item: string) => item.trim())
        .filter(Boolean)
    : [];

export function parseClassifierReply(content: string): IntentClassification {
  const unfenced = content
    .trim()
    .replace(/^```json\s*/i, "")
    .replace(/```$/, "");
  const parsed: unknown = JSON.parse(unfenced);
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed))
    throw new Error("The classifier reply was not an object.");
  const reply = parsed as Record<string, unknown>;
  const trimmed = (value: unknown) => (typeof value === "string" ? value.trim() : "");
  const confidence: IntentConfidence = ["low", "medium", "high"].includes(reply.confidence as string)
    ? (reply.confidence as IntentConfidence)
    : "low";
  return {
    intent: trimmed(reply.intent) || "general_project_chat",
    confidence,
    suggestedSources: {
      planning: textList(reply.planning),
      // Only a real true: a model writing "false" as text must not switch knowledge on.
      knowledge: reply.knowledge === true,
      artifacts: textList(reply.artifacts),
      insights: textList(reply.insights),
    },
    reasoning: trimmed(reply.reasoning) || "LLM fallback classification.",
    via: "llm",
  };
}

async function classifyWithModel(
  question: string,
  config: ClassifierConfig,
  chat: ClassifierChat,
): Promise<IntentClassification | null> {
  const key = questionHash(question.toLowerCase());
  const cached = cache.get(key);
  if (cached) return cached;
  const linked = linkSignals([config.signal], classifierTimeoutMs);
  const message = (role: AssistantMessage["role"], content: string): AssistantMessage => ({
    id: createId("assistant-message"),
    role,
    content,
    createdAt: nowIso(),
  });
  try {
    const reply = await abortable(
      chat.sendMessage({
        apiKeys: config.apiKeys,
        baseUrl: config.baseUrl,
        contextWindowSize: 4096,
        messages: [message("system", classifierSystemPrompt), message("user", question)],
        model: config.model,
        provider: config.provider,
        reasoningLevel: "low",
        verbosityLevel: "low",
        signal: linked.signal,
      }),
      linked.signal,
    );
    const classification = parseClassifierReply(reply.content);
    remember(key, classification);
    return classification;
  } catch {
    return null;
  } finally {
    linked.release();
  }
}

// The classification that needs no model: an empty question or a keyword
// rule's; null when only the model (or the default) can tell.
export function classifyWithoutModel(question: string): IntentClassification | null {
  const trimmed = question.trim();
  if (trimmed === "") {
    return {
      intent: "empty",
      confidence: "low",
      suggestedSources: {},
      reasoning: "No query text was provided.",
      via: "default",
    };
  }
  const matched = matchIntentRule(trimmed);
  if (!matched) return null;
  return {
    intent: matched.intent,
    confidence: matched.confidence,
    suggestedSources: structuredClone(matched.sources),
    reasoning: "Matched heuristic intent rule.",
    via: "heuristic",
  };
}

export async function classifyChatIntent(
  question: string,
  config?: ClassifierConfig | null,
  chat: ClassifierChat = assistantChatService,
): Promise<IntentClassification> {
  const known = classifyWithoutModel(question);
  if (known) return known;
  if (config && config.provider !== "ollama" && config.model.trim() !== "") {
    const classified = await classifyWithModel(question.trim(), config, chat);
    if (classified) return classified;
  }
  return defaultClassification();
}
