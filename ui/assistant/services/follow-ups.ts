// Suggested next questions after an answer: cut from the answer's end (after
// the marker, or a trailing run of "|||"-separated questions), produced by a
// small model call, and always filled up to three from built-in phrasings
// chosen by a hash of the exchange, so the same exchange gets the same ones.
import {
  assistantChatService,
  findFollowUpMarker,
  type ApiKeys,
  type AssistantMessage,
  type ChatProviderId,
} from "../../ai";
import { createId, nowIso } from "../../data";
import { cutText } from "./text-cut";

export const followUpMarker = "|||FOLLOWUPS|||";
const explicitMarker = /\|\|\|\s*followups\s*\|\|\|/i;
const separator = "|||";
const minimumCandidate = 6;

export interface ExtractedFollowUps {
  cleanedContent: string;
  followUpPrompts: string[];
}

const listLead = /^\s*(?:\d+[.)]|[-*])\s*/;
const cleanCandidate = (piece: string) => piece.replace(listLead, "").trim();

function splitCandidates(text: string): string[] {
  const normalized = text.replace(/\r\n?/g, "\n").trim();
  if (normalized === "") return [];
  if (normalized.includes(separator))
    return normalized
      .split(separator)
      .map((piece) => piece.trim())
      .filter(Boolean);
  const lines = normalized.split("\n").map(cleanCandidate).filter(Boolean);
  if (lines.length >= 2) return lines;
  const numbered = normalized
    .split(/\s+(?=\d+[.)]\s)/)
    .map(cleanCandidate)
    .filter(Boolean);
  if (numbered.length >= 2) return numbered;
  if ((normalized.match(/[?\u061F]/g) ?? []).length >= 2) {
    const asked = normalized
      .split(/(?<=[?\u061F])\s+/)
      .map(cleanCandidate)
      .filter(Boolean);
    if (asked.length >= 2) return asked;
  }
  const whole = cleanCandidate(normalized);
  return whole ? [whole] : [];
}

const promptsOf = (pieces: string[]) =>
  pieces
    .map(cleanCandidate)
    .filter((piece) => piece.length >= minimumCandidate)
    .slice(0, 3);

export function extractFollowUps(text: string): ExtractedFollowUps {
  const marked = explicitMarker.exec(text);
  if (marked) {
    return {
      cleanedContent: text.slice(0, marked.index).trimEnd(),
      followUpPrompts: promptsOf(splitCandidates(text.slice(marked.index + marked[0].length).trim())),
    };
  }
  const pieces = text.split(separator).map((piece) => piece.trim());
  const markerAt = pieces.findIndex((piece) => piece.toLowerCase() === "followups");
  if (markerAt >= 0) {
    return {
      cleanedContent: pieces.slice(0, markerAt).join(separator).trimEnd(),
      followUpPrompts: promptsOf(pieces.slice(markerAt + 1).flatMap(splitCandidates)),
    };
  }
  if (findFollowUpMarker(text) >= 0) {
    const questions = pieces.filter(Boolean).slice(1, 4);
    return { cleanedContent: text.slice(0, text.indexOf(separator)).trimEnd(), followUpPrompts: promptsOf(questions) };
  }
  return { cleanedContent: text, followUpPrompts: [] };
}

const cannedSets = [
  ["Can you expand on that a bit more?", "Can you take that one step further?", "Can you unpack that a little more?"],
  [
    "Can you give me one concrete example?",
    "Can you show me one practical example?",
    "Can you make that more concrete with an example?",
  ],
  [
    "What is the main takeaway here?",
    "What should I focus on most from that?",
    "What would you suggest as the next thing to consider?",
  ],
] as const;

export interface FollowUpExchange {
  userRequest: string;
  assistantResponse: string;
}

export function cannedFollowUpPrompts(exchange: FollowUpExchange): string[] {
  let seed = 0;
  for (const character of `${exchange.userRequest} ${exchange.assistantResponse}`.toLowerCase()) {
    seed = (Math.imul(seed, 31) + character.charCodeAt(0)) >>> 0;
  }
  return cannedSets.map((set, offset) => set[(seed + offset) % 3]!);
}

export function mergeFollowUpPrompts(prompts: readonly string[], exchange: FollowUpExchange): string[] {
  const merged: string[] = [];
  const seen = new Set<string>();
  for (const prompt of [...prompts, ...cannedFollowUpPrompts(exchange)]) {
    const cleaned = prompt.replace(/^['"]/, "").replace(/['"]$/, "").trim().replace(/\s+/g, " ");
    const key = cleaned.toLowerCase();
    if (cleaned.length < 8 || seen.has(key)) continue;
    seen.add(key);
    merged.push(cleaned);
    if (merged.length === 3) break;
  }
  return merged;
}

export interface FollowUpRequest {
  apiKeys: ApiKeys;
  baseUrl: string;
  contextWindowSize?: number;
  hasProjectContext?: boolean;
  model: string;
  provider: ChatProviderId;
  signal?: AbortSignal;
  userRequest: string;
  assistantResponse: string;
}

export const followUpSystemPrompt = [
  "You only output suggested next USER questions for this chat. No preamble, explanation, or answer to the topic.",
  `Respond with exactly one line: first ${followUpMarker} then three questions separated by |||. Example: ${followUpMarker}First question?|||Second question?|||Third question?`,
  "Exactly 3 concise questions, specific to the exchange; no numbering, bullets, or any text before or after that line.",
].join(" ");

function exchangeLimits(provider: ChatProviderId, hasProjectContext: boolean): [number, number] {
  if (provider !== "ollama") return [220, 360];
  return hasProjectContext ? [100, 160] : [150, 240];
}

// The model's raw answer; provider errors go to the caller.
export async function generateChatFollowUpPrompts(
  request: FollowUpRequest,
  chat = assistantChatService,
): Promise<string> {
  const hasProjectContext = request.hasProjectContext ?? false;
  const contextWindowSize = request.contextWindowSize ?? 32768;
  const [userLimit, answerLimit] = exchangeLimits(request.provider, hasProjectContext);
  const user = [
    "Generate follow-up questions from this exchange.",
    "",
    "USER_MESSAGE:",
    cutText(request.userRequest, userLimit),
    "",
    "ASSISTANT_MESSAGE:",
    cutText(request.assistantResponse, answerLimit),
  ].join("\n");
  const messages: AssistantMessage[] = [
    { id: createId("assistant-message"), role: "system", content: followUpSystemPrompt, createdAt: nowIso() },
    { id: createId("assistant-message"), role: "user", content: user, createdAt: nowIso() },
  ];
  if (request.provider === "ollama") {
    const reply = await chat.sendOllamaMessage(request.baseUrl, request.model, messages, {
      requestOptions: {
        num_predict: 80,
        temperature: 0.3,
        top_p: 0.9,
        num_ctx: Math.min(contextWindowSize, hasProjectContext ? 1024 : 2048),
      },
      signal: request.signal,
    });
    return reply.content;
  }
  const reply = await chat.sendMessage({
    apiKeys: request.apiKeys,
    baseUrl: request.baseUrl,
    contextWindowSize,
    messages,
    model: request.model,
    provider: request.provider,
    reasoningLevel: "none",
    temperature: 0.2,
    topP: 0.9,
    verbosityLevel: "low",
    signal: request.signal,
  });
  return reply.content;
}
