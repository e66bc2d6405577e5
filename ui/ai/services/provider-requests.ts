// Request bodies of the four cloud providers, each in the provider's own format,
// built from the shared message records. The native command adds only the keys
// and the endpoint.
import type { AssistantMessage, ReasoningLevel, VerbosityLevel } from "../types/chat";
import { imageAttachments, imagePayload, messageTextWithAttachments } from "./message-text";

export interface CloudRequestInput {
  messages: AssistantMessage[];
  model: string;
  reasoningLevel: ReasoningLevel;
  temperature?: number;
  topP?: number;
}

export const perplexityImagesRefused = "Perplexity cloud chat does not support image attachments in Tavorin yet.";

// Display names of the catalogue that the APIs know by another id.
const geminiApiIds: Record<string, string> = {
  "Gemini 2.5 Pro": "gemini-2.5-pro",
  "Gemini 2.5 Flash": "gemini-2.5-flash",
  "Gemini 2.5 Flash-Lite": "gemini-2.5-flash-lite",
};
const perplexityApiIds: Record<string, string> = {
  Sonar: "sonar",
  "Sonar Pro": "sonar-pro",
  "Sonar Reasoning Pro": "sonar-reasoning-pro",
  "Sonar Deep Research": "sonar-deep-research",
};

export function geminiApiModel(model: string): string {
  return Object.hasOwn(geminiApiIds, model) ? geminiApiIds[model]! : model;
}

export function perplexityApiModel(model: string): string {
  return Object.hasOwn(perplexityApiIds, model) ? perplexityApiIds[model]! : model;
}

const thinkingBudgets: Record<ReasoningLevel, number> = { none: 0, low: 1024, medium: 4096, high: 8192 };

function isNumber(value: number | undefined): value is number {
  return typeof value === "number" && !Number.isNaN(value);
}

function sampling(input: CloudRequestInput, topPName: "top_p" | "topP"): Record<string, number> {
  const values: Record<string, number> = {};
  if (isNumber(input.temperature)) values.temperature = input.temperature;
  if (isNumber(input.topP)) values[topPName] = input.topP;
  return values;
}

function isBlank(text: string): boolean {
  return text.trim() === "";
}

// The system messages' texts, trimmed and joined by blank lines.
function systemText(messages: AssistantMessage[]): string {
  return messages
    .filter((message) => message.role === "system")
    .map((message) => messageTextWithAttachments(message).trim())
    .filter((text) => text !== "")
    .join("\n\n");
}

export function openAiRequestBody(
  input: CloudRequestInput & { verbosityLevel?: VerbosityLevel },
): Record<string, unknown> {
  const inputEntries = input.messages.map((message) => {
    const content = message.role === "assistant" ? `Assistant: ${message.content}` : message.content;
    const text = messageTextWithAttachments(message, content);
    const parts: Record<string, unknown>[] = [];
    if (!isBlank(text)) parts.push({ text, type: "input_text" });
    for (const image of imageAttachments(message)) parts.push({ image_url: image.dataUrl, type: "input_image" });
    if (parts.length === 0) parts.push({ text: "", type: "input_text" });
    return { content: parts, role: message.role === "system" ? "system" : "user" };
  });
  const body: Record<string, unknown> = { input: inputEntries, model: input.model };
  if (input.reasoningLevel !== "none") {
    const effort = input.reasoningLevel === "high" ? "high" : input.reasoningLevel === "medium" ? "medium" : "low";
    body.reasoning = { effort, summary: "auto" };
  }
  Object.assign(body, sampling(input, "top_p"));
  body.text = input.verbosityLevel ? { verbosity: input.verbosityLevel } : {};
  return body;
}

export function anthropicRequestBody(input: CloudRequestInput): Record<string, unknown> {
  const messages = input.messages
    .filter((message) => message.role !== "system")
    .map((message) => {
      const text = messageTextWithAttachments(message);
      const parts: Record<string, unknown>[] = [];
      if (!isBlank(text)) parts.push({ text, type: "text" });
      for (const image of imageAttachments(message)) {
        parts.push({
          source: { data: imagePayload(image.dataUrl!), media_type: image.mimeType, type: "base64" },
          type: "image",
        });
      }
      if (parts.length === 0) parts.push({ text: "", type: "text" });
      return { content: parts, role: message.role === "assistant" ? "assistant" : "user" };
    });
  const budget = thinkingBudgets[input.reasoningLevel];
  const body: Record<string, unknown> = {
    max_tokens: budget > 0 ? budget + 1024 : 4096,
    messages,
    model: input.model,
  };
  const system = systemText(input.messages);
  if (system) body.system = system;
  Object.assign(body, sampling(input, "top_p"));
  if (budget > 0) body.thinking = { budget_tokens: budget, type: "enabled" };
  return body;
}

export function geminiRequestBody(input: CloudRequestInput): Record<string, unknown> {
  const contents = input.messages
    .filter((message) => message.role !== "system")
    .map((message) => {
      const text = messageTextWithAttachments(message);
      const parts: Record<string, unknown>[] = [];
      if (!isBlank(text)) parts.push({ text });
      for (const image of imageAttachments(message)) {
        parts.push({ inlineData: { data: imagePayload(image.dataUrl!), mimeType: image.mimeType } });
      }
      if (parts.length === 0) parts.push({ text: "" });
      return { parts, role: message.role === "assistant" ? "model" : "user" };
    });
  const body: Record<string, unknown> = { contents };
  const system = systemText(input.messages);
  if (system) body.systemInstruction = { parts: [{ text: system }] };
  body.generationConfig = {
    ...sampling(input, "topP"),
    thinkingConfig: {
      includeThoughts: input.reasoningLevel !== "none",
      thinkingBudget: thinkingBudgets[input.reasoningLevel],
    },
  };
  return body;
}

// Throws the refusal when any message carries an image.
export function perplexityRequestBody(input: CloudRequestInput): Record<string, unknown> {
  if (input.messages.some((message) => imageAttachments(message).length > 0)) throw new Error(perplexityImagesRefused);
  const efforts: Record<ReasoningLevel, string> = { none: "minimal", low: "low", medium: "medium", high: "high" };
  return {
    messages: input.messages.map((message) => ({ content: messageTextWithAttachments(message), role: message.role })),
    model: perplexityApiModel(input.model),
    reasoning_effort: efforts[input.reasoningLevel],
    stream: false,
    ...sampling(input, "top_p"),
  };
}
