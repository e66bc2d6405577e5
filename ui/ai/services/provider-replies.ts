// Readers of the providers' replies: each finds the answer text, the reasoning,
// the citations and the token usage in its provider's own shape, and the reply
// assembly turns that into one assistant message. Replies are outside data, so
// every field is checked before it is used; nothing here throws.
import { createId, isPlainObject, nowIso, type JsonObject } from "../../data";
import { tokenUsageOf, type AssistantMessage, type ChatProviderId, type TokenUsage } from "../types/chat";
import { hasCompleteReasoningPair, joinReasoningAndAnswer, type ReasoningTagName } from "./reasoning";

export const noResponseText = "No response returned.";

export interface ProviderReply {
  answer: string;
  reasoning: string;
  tag: ReasoningTagName;
  citations?: string[];
  tokenUsage?: TokenUsage;
}

function objectOf(value: unknown): JsonObject {
  return isPlainObject(value) ? value : {};
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function trimmedText(value: unknown): string {
  return typeof value === "string" ? value.trim() : "";
}

function joinNonEmpty(texts: string[]): string {
  return texts.filter((text) => text !== "").join("\n\n");
}

export function readOpenAiReply(reply: unknown): ProviderReply {
  const root = objectOf(reply);
  const output = listOf(root.output).map(objectOf);
  let answer = trimmedText(root.output_text);
  if (!answer) {
    answer = joinNonEmpty(
      output
        .filter((item) => item.type === "message")
        .flatMap((item) => listOf(item.content).map(objectOf))
        .filter((part) => part.type === "output_text")
        .map((part) => trimmedText(part.text)),
    );
  }
  const reasoning = joinNonEmpty(
    output
      .filter((item) => item.type === "reasoning")
      .flatMap((item) => listOf(item.summary).map((entry) => trimmedText(objectOf(entry).text))),
  );
  const usage = objectOf(root.usage);
  return { answer, reasoning, tag: "reasoning", tokenUsage: tokenUsageOf(usage.input_tokens, usage.output_tokens) };
}

export function readAnthropicReply(reply: unknown): ProviderReply {
  const root = objectOf(reply);
  const blocks = listOf(root.content).map(objectOf);
  const answer = joinNonEmpty(blocks.filter((block) => block.type === "text").map((block) => trimmedText(block.text)));
  const reasoning = joinNonEmpty(
    blocks
      .filter((block) => block.type === "thinking")
      .map((block) => trimmedText(block.thinking) || trimmedText(block.text)),
  );
  const usage = objectOf(root.usage);
  return { answer, reasoning, tag: "thinking", tokenUsage: tokenUsageOf(usage.input_tokens, usage.output_tokens) };
}

export function readGeminiReply(reply: unknown): ProviderReply {
  const root = objectOf(reply);
  const candidate = objectOf(listOf(root.candidates)[0]);
  const parts = listOf(objectOf(candidate.content).parts)
    .map(objectOf)
    .filter((part) => trimmedText(part.text) !== "");
  const isThought = (part: JsonObject) => Boolean(part.thought) || Boolean(part.thoughtSignature);
  const usage = objectOf(root.usageMetadata);
  return {
    answer: joinNonEmpty(parts.filter((part) => !isThought(part)).map((part) => trimmedText(part.text))),
    reasoning: joinNonEmpty(parts.filter(isThought).map((part) => trimmedText(part.text))),
    tag: "thinking",
    tokenUsage: tokenUsageOf(usage.promptTokenCount, usage.candidatesTokenCount),
  };
}

// Strings of a possibly nested list, trimmed, without blanks or repeats.
function flattenCitations(value: unknown): string[] {
  const found: string[] = [];
  const visit = (item: unknown) => {
    if (Array.isArray(item)) item.forEach(visit);
    else if (typeof item === "string" && item.trim() !== "") found.push(item.trim());
  };
  visit(value);
  return [...new Set(found)];
}

export function readPerplexityReply(reply: unknown): ProviderReply {
  const root = objectOf(reply);
  const message = objectOf(objectOf(listOf(root.choices)[0]).message);
  const answer = trimmedText(message.content) || noResponseText;
  // A model that already wrote its reasoning into the answer gets no second block.
  const reasoning = hasCompleteReasoningPair(answer)
    ? ""
    : trimmedText(message.reasoning_content) || trimmedText(message.reasoning);
  const usage = objectOf(root.usage);
  return {
    answer,
    reasoning,
    tag: "think",
    citations: flattenCitations(root.citations),
    tokenUsage: tokenUsageOf(usage.prompt_tokens, usage.completion_tokens),
  };
}

export interface ReplyOrigin {
  modelId: string;
  provider: ChatProviderId;
}

export function assembleReply(reply: ProviderReply, origin: ReplyOrigin): AssistantMessage {
  const answer = reply.answer.trim() || noResponseText;
  const message: AssistantMessage = {
    id: createId("assistant-message"),
    role: "assistant",
    content: joinReasoningAndAnswer(reply.tag, reply.reasoning.trim(), answer),
    createdAt: nowIso(),
    modelId: origin.modelId,
    modelProvider: origin.provider,
  };
  if (reply.citations) message.citations = reply.citations;
  if (reply.tokenUsage) message.tokenUsage = reply.tokenUsage;
  return message;
}
