// Chat with the local Ollama server: one-shot (JSON mode and background tasks)
// and streamed (every chat surface).
//
// A streamed call watches for progress rather than raw bytes: before any answer
// text, reasoning that keeps growing keeps the call alive; once answer text has
// appeared only the answer's growth counts, so a model that trails off into
// follow-up lists or whitespace is ended after the idle limit. A stall after
// some text returns that text; a silent server fails only when nothing came.
import { createId, isPlainObject, nowIso } from "../../data";
import { abortError } from "../api/abort";
import { requestOllamaJson, streamOllamaChatLines } from "../api/chat-transport";
import { tokenUsageOf, type AssistantMessage, type TokenUsage } from "../types/chat";
import { findFollowUpMarker } from "./follow-up-marker";
import { imageAttachments, imagePayload, messageTextWithAttachments } from "./message-text";
import { noResponseText } from "./provider-replies";
import { splitReasoning } from "./reasoning";

export const ollamaModelMissing = "Choose an Ollama model before sending a message.";
export const ollamaSilent = "Ollama stopped responding before returning any content.";

export type OllamaRequestOptions = Record<string, unknown>;

export interface OllamaSendOptions {
  format?: unknown;
  requestOptions?: OllamaRequestOptions;
  signal?: AbortSignal;
}

export interface OllamaStreamOptions {
  requestOptions?: OllamaRequestOptions;
  signal?: AbortSignal;
  onChunk?: (piece: string) => void;
  firstChunkTimeoutMs?: number;
  idleTimeoutMs?: number;
}

function ollamaMessages(messages: AssistantMessage[]) {
  return messages.map((message) => ({
    role: message.role,
    content: messageTextWithAttachments(message),
    images: imageAttachments(message).map((image) => imagePayload(image.dataUrl!)),
  }));
}

function requireModel(model: string): void {
  if (model.trim() === "") throw new Error(ollamaModelMissing);
}

function replyMessage(content: string, model: string, tokenUsage: TokenUsage | undefined): AssistantMessage {
  const message: AssistantMessage = {
    id: createId("assistant-message"),
    role: "assistant",
    content: content.trim() || noResponseText,
    createdAt: nowIso(),
    modelId: model,
    modelProvider: "ollama",
  };
  if (tokenUsage) message.tokenUsage = tokenUsage;
  return message;
}

function usageOf(chunk: Record<string, unknown>): TokenUsage | undefined {
  return tokenUsageOf(chunk.prompt_eval_count, chunk.eval_count);
}

// No reasoning split: a model's own tags stay in the content.
export async function sendOllamaMessage(
  baseUrl: string,
  model: string,
  messages: AssistantMessage[],
  options: OllamaSendOptions = {},
): Promise<AssistantMessage> {
  requireModel(model);
  const body: Record<string, unknown> = { model, stream: false, messages: ollamaMessages(messages) };
  if (options.format !== undefined) body.format = options.format;
  if (options.requestOptions !== undefined) body.options = options.requestOptions;
  const answer = await requestOllamaJson({ baseUrl, path: "/api/chat", body, signal: options.signal });
  const root = isPlainObject(answer) ? answer : {};
  const content = isPlainObject(root.message) && typeof root.message.content === "string" ? root.message.content : "";
  return replyMessage(content, model, usageOf(root));
}

function timeoutOr(value: number | undefined, fallback: number, floor: number): number {
  return Math.max(floor, typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback);
}

export async function streamOllamaMessage(
  baseUrl: string,
  model: string,
  messages: AssistantMessage[],
  options: OllamaStreamOptions = {},
): Promise<AssistantMessage> {
  requireModel(model);
  const body: Record<string, unknown> = { model, stream: true, messages: ollamaMessages(messages) };
  if (options.requestOptions !== undefined) body.options = options.requestOptions;
  const firstChunkTimeout = timeoutOr(options.firstChunkTimeoutMs, 20000, 1000);
  const idleTimeout = timeoutOr(options.idleTimeoutMs, 2500, 250);

  let accumulated = "";
  let buffer = "";
  let progress = "";
  let sawAnswer = false;
  let lastProgressAt = Date.now();
  let usage: TokenUsage | undefined;
  let done = false;
  let timedOut = false;

  const updateProgress = () => {
    const answer = splitReasoning(accumulated).answerText;
    const marker = findFollowUpMarker(answer);
    const visible = (marker >= 0 ? answer.slice(0, marker) : answer).trimEnd();
    if (visible !== "") sawAnswer = true;
    const measured = sawAnswer ? visible : accumulated.trimEnd();
    if (measured !== progress) {
      progress = measured;
      lastProgressAt = Date.now();
    }
  };
  const handle = (chunk: unknown) => {
    if (!isPlainObject(chunk)) return;
    const piece = isPlainObject(chunk.message) ? chunk.message.content : undefined;
    if (typeof piece === "string" && piece !== "") {
      accumulated += piece;
      updateProgress();
      options.onChunk?.(piece);
    }
    usage = usageOf(chunk) ?? usage;
    if (chunk.done === true) done = true;
  };

  const lines = streamOllamaChatLines({ baseUrl, body, signal: options.signal });
  try {
    while (!done) {
      const read = await lines.readLine(progress === "" ? firstChunkTimeout : idleTimeout);
      if (read.kind === "timeout") {
        timedOut = true;
        break;
      }
      if (read.kind === "end") break;
      buffer += `${read.line}\n`;
      const pieces = buffer.split("\n");
      buffer = pieces.pop() ?? "";
      for (const piece of pieces) {
        if (piece.trim() === "") continue;
        handle(JSON.parse(piece.trim()));
        if (done) break;
      }
      if (!done && buffer.trim() !== "") {
        try {
          handle(JSON.parse(buffer.trim()));
          buffer = "";
        } catch {
          // An incomplete piece waits for the rest of its line.
        }
      }
      if (!done && progress !== "" && Date.now() - lastProgressAt >= idleTimeout) {
        timedOut = true;
        break;
      }
    }
    if (buffer.trim() !== "") handle(JSON.parse(buffer.trim()));
  } finally {
    lines.cancel();
  }
  await lines.finalize();
  if (accumulated.trim() === "" && timedOut) throw new Error(ollamaSilent);
  return replyMessage(accumulated, model, usage);
}

export interface OllamaDraftOptions {
  format?: unknown;
  requestOptions?: OllamaRequestOptions;
  signal?: AbortSignal;
  // Longest wait for the next line; the native stream itself ends a request
  // after 120 s without a byte.
  idleTimeoutMs?: number;
}

export const ollamaDraftStalled = "Ollama stopped sending the draft before it was complete.";

// A long structured answer (drafting with `format`), read as a stream so that
// the request is bounded by silence rather than by its total time: a CPU-only
// machine may need many minutes for a few thousand tokens, and that must
// finish. Unlike chat, a stall fails the call, since half a JSON answer is no
// answer.
export async function sendOllamaDraftMessage(
  baseUrl: string,
  model: string,
  messages: AssistantMessage[],
  options: OllamaDraftOptions = {},
): Promise<AssistantMessage> {
  requireModel(model);
  if (options.signal?.aborted) throw abortError();
  const body: Record<string, unknown> = { model, stream: true, messages: ollamaMessages(messages) };
  if (options.format !== undefined) body.format = options.format;
  if (options.requestOptions !== undefined) body.options = options.requestOptions;
  const idleTimeout = timeoutOr(options.idleTimeoutMs, 130000, 250);
  let content = "";
  let usage: TokenUsage | undefined;
  let done = false;
  const lines = streamOllamaChatLines({ baseUrl, body, signal: options.signal });
  try {
    while (!done) {
      const read = await lines.readLine(idleTimeout);
      if (options.signal?.aborted) throw abortError();
      if (read.kind === "timeout") throw new Error(ollamaDraftStalled);
      if (read.kind === "end") break;
      const line = read.line.trim();
      if (line === "") continue;
      const chunk: unknown = JSON.parse(line);
      if (!isPlainObject(chunk)) continue;
      if (typeof chunk.error === "string" && chunk.error.trim() !== "") throw new Error(chunk.error);
      const piece = isPlainObject(chunk.message) ? chunk.message.content : undefined;
      if (typeof piece === "string") content += piece;
      usage = usageOf(chunk) ?? usage;
      if (chunk.done === true) done = true;
    }
  } finally {
    lines.cancel();
  }
  if (options.signal?.aborted) throw abortError();
  await lines.finalize();
  return replyMessage(content, model, usage);
}
