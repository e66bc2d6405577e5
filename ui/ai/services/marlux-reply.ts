// Normalises the hosted routing service's reply. Its shape is not fixed, so the
// answer is looked for under several names; strings count only when not blank.
import { isPlainObject, type JsonObject } from "../../data";
import type { TokenUsage } from "../types/chat";
import { noResponseText } from "./provider-replies";

export const defaultMarluxModel = "marlux-auto";

export interface MarluxReply {
  content: string;
  modelId?: string;
  provider?: string;
  citations?: string[];
  requestId?: string;
  tokenUsage?: TokenUsage;
}

function text(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
}

function count(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value.trim());
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

function firstCount(usage: JsonObject, names: string[]): number {
  for (const name of names) {
    const value = count(usage[name]);
    if (value !== undefined) return value;
  }
  return 0;
}

export function normalizeMarluxReply(reply: unknown): MarluxReply {
  if (!isPlainObject(reply)) return { content: noResponseText };
  const message = isPlainObject(reply.message) ? reply.message : {};
  const choices = isPlainObject(reply.choices) ? reply.choices : {};
  const content =
    text(reply.content) ?? text(reply.text) ?? text(reply.outputText) ?? text(message.content) ?? text(choices["0"]);
  const normalized: MarluxReply = {
    content: content ?? noResponseText,
    modelId: text(reply.modelId) ?? text(reply.model) ?? text(message.model) ?? defaultMarluxModel,
  };
  const provider = text(reply.provider);
  if (provider) normalized.provider = provider;
  if (Array.isArray(reply.citations)) {
    const citations = reply.citations.map(text).filter((entry): entry is string => entry !== undefined);
    if (citations.length > 0) normalized.citations = citations;
  }
  const requestId = text(reply.requestId) ?? text(reply.id);
  if (requestId) normalized.requestId = requestId;
  if (isPlainObject(reply.usage)) {
    normalized.tokenUsage = {
      inputTokens: firstCount(reply.usage, ["inputTokens", "promptTokens", "prompt_tokens"]),
      outputTokens: firstCount(reply.usage, ["outputTokens", "completionTokens", "completion_tokens"]),
    };
  }
  return normalized;
}
