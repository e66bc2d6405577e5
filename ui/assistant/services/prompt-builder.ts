// The one message list of an assistant send: the style message, the project
// memory, the numbered project sources with their grounding rules, the web
// results and the history, fitted into a character budget taken from the
// context window (four characters per token). Building never fails: parts
// that do not fit are cut with a visible marker or dropped.
import {
  imageAttachments,
  messageTextWithAttachments,
  splitReasoning,
  type AssistantMessage,
  type ChatProviderId,
  type ReasoningLevel,
  type VerbosityLevel,
} from "../../ai";
import { createId, nowIso, type OutputFormat } from "../../data";
import { totalCharacters } from "./context/context-budgets";
import { orderedSourceBlocks } from "./context/context-trace";
import { sourceLabels, type RetrievalPlan } from "./context/context-types";

export const trimmedMarker = "[Context trimmed]";

export function trimContext(text: string, limit: number): string {
  if (limit <= 0) return "";
  if (text.length <= limit) return text;
  if (limit <= 24) return text.slice(0, limit).trim();
  return `${text.slice(0, limit - 12).trim()}\n\n${trimmedMarker}`;
}

const reasoningSentences: Record<string, string> = {
  none: "Do not include visible reasoning. Answer directly.",
  low: "Use light internal reasoning and keep problem-solving steps compact.",
  medium: "Use a balanced amount of internal reasoning before answering.",
  high: "Use thorough internal reasoning, check assumptions carefully, and think through tradeoffs.",
};

const verbositySentences: Record<string, string> = {
  low: "Keep the response concise and compact unless the user asks for more detail.",
  medium: "Use moderate detail and keep the response easy to scan.",
  high: "Use high detail with fuller explanation when it helps the user.",
};

const formatSentences: Record<string, string> = {
  sentences:
    "Prefer sentence-first paragraphs and avoid tables or bullet lists unless the user explicitly asks for them.",
  "tables-lists":
    "Prefer structured output with concise bulleted lists by default, and use tables only when they clearly improve clarity; use short lead-in prose only when needed.",
  hybrid:
    "Use a hybrid style: concise prose with bulleted lists when structure improves clarity, and use tables only when they are the clearest fit.",
};

export function styleMessageText(reasoningLevel: string, verbosityLevel: string, outputFormat: string): string {
  return [
    "Adjust your response style to match these preferences.",
    reasoningSentences[reasoningLevel] ?? reasoningSentences.high,
    "If you expose reasoning text, place it inside exactly one supported reasoning tag pair: <think>...</think>, <thinking>...</thinking>, <reason>...</reason>, or <reasoning>...</reasoning>.",
    "Keep the final answer outside those reasoning tags, and do not reveal reasoning text without one of those tags.",
    verbositySentences[verbosityLevel] ?? verbositySentences.high,
    'When it materially helps clarity, start a block with one of these exact labels: "Insight:", "Warning:", "Recommendation:", or "Example:".',
    "Use those labels sparingly and only when the content genuinely fits the category.",
    "Keep the rest of the answer as normal readable markdown prose.",
    formatSentences[outputFormat] ?? formatSentences.hybrid,
  ].join(" ");
}

function sourcesMessageText(plan: RetrievalPlan, provider: string): string | null {
  const blocks = orderedSourceBlocks(plan.blocks);
  if (blocks.length === 0) return null;
  const header = [
    "PROJECT CONTEXT SOURCES",
    `The user has attached a project. The numbered sources below are pulled from that project (strategy narratives, tasks/artifacts, ${sourceLabels.insights} insights, and knowledge base) and are the most relevant grounding for the latest user message.`,
    "Rules:",
    "1. Treat these sources as authoritative for project facts (status, owners, milestones, blockers, recommendations). Prefer them over your prior assumptions when they conflict.",
    "2. When you use information from a source, lean on its specific content rather than restating the source label.",
    "3. If the sources do not cover something the user asked, say so briefly instead of inventing details.",
    ...(provider === "ollama"
      ? [
          "4. Read each [SOURCE N] block carefully before answering. Local-model latency is fine - prioritize using the sources over speed.",
        ]
      : []),
  ].join("\n");
  const numbered = blocks.map((block, position) => {
    const heading = [
      `[SOURCE ${position + 1}]`,
      sourceLabels[block.source],
      block.subtitle ? `${block.title} (${block.subtitle})` : block.title,
    ].join(" · ");
    return `${heading}\n${block.content}`;
  });
  return `${header}\n\n\n\n${numbered.join("\n\n")}`;
}

export const webResultsPreamble =
  "The following are web search results for the user's latest message. Use them to ground your answer when they are relevant; prefer citing or summarizing them over speculation.";

export interface ChatMessagesRequest {
  contextWindowSize: number;
  includeFollowUps?: boolean;
  messages: readonly AssistantMessage[];
  outputFormat: OutputFormat | string;
  plan: RetrievalPlan | null;
  provider: ChatProviderId | string;
  reasoningLevel: ReasoningLevel | string;
  verbosityLevel: VerbosityLevel | string;
  webSearchContext?: string;
}

const systemMessage = (content: string): AssistantMessage => ({
  id: createId("assistant-message"),
  role: "system",
  content,
  createdAt: nowIso(),
});

// Earlier reasoning is never sent again, and documents travel as text.
function preparedHistory(messages: readonly AssistantMessage[]): AssistantMessage[] {
  return messages.map((message) => {
    const content = message.role === "assistant" ? splitReasoning(message.content).answerText : message.content;
    const images = imageAttachments({ ...message, content });
    const flattened: AssistantMessage = { ...message, content: messageTextWithAttachments(message, content) };
    if (images.length) flattened.attachments = images;
    else delete flattened.attachments;
    return flattened;
  });
}

export type ChatMessagesParts = Pick<ChatMessagesRequest, "plan" | "webSearchContext">;

// What the message list takes from the send alone (the style message and the
// history), worked out ahead; the function given back adds the retrieved
// parts, so that only they are left for when the retrieval answers.
export function prepareChatMessages(
  request: Omit<ChatMessagesRequest, keyof ChatMessagesParts>,
): (parts: ChatMessagesParts) => AssistantMessage[] {
  const style = styleMessageText(request.reasoningLevel, request.verbosityLevel, request.outputFormat);
  const total = totalCharacters(request.contextWindowSize);
  const history = preparedHistory(request.messages);
  return (parts) => fitChatMessages(style, parts, request.provider, total, history);
}

export function buildChatMessages(request: ChatMessagesRequest): AssistantMessage[] {
  return prepareChatMessages(request)(request);
}

function fitChatMessages(
  style: string,
  parts: ChatMessagesParts,
  provider: ChatMessagesRequest["provider"],
  total: number,
  history: readonly AssistantMessage[],
): AssistantMessage[] {
  const system = [style];
  const memory = parts.plan?.blocks.find((block) => block.source === "memory");
  if (memory) system.push(`PROJECT MEMORY\n${memory.content}`);
  const sources = parts.plan ? sourcesMessageText(parts.plan, provider) : null;
  if (sources) system.push(sources);
  const web = (parts.webSearchContext ?? "").trim();
  if (web) system.push(`${webResultsPreamble}\n\n${web}`);

  let systemRoom = Math.max(2400, Math.floor(total * 0.45));
  const keptSystem: string[] = [];
  for (const text of system) {
    if (text.length <= systemRoom) {
      keptSystem.push(text);
      systemRoom -= text.length;
      continue;
    }
    if (systemRoom >= 600) keptSystem.push(trimContext(text, systemRoom));
    break;
  }
  const systemCharacters = keptSystem.reduce((sum, text) => sum + text.length, 0);
  let historyRoom = Math.max(4096, total - systemCharacters);
  const keptHistory: AssistantMessage[] = [];
  for (let index = history.length - 1; index >= 0; index -= 1) {
    const message = history[index]!;
    if (message.content.length <= historyRoom) {
      keptHistory.unshift(message);
      historyRoom -= message.content.length;
      continue;
    }
    if (keptHistory.length === 0 || historyRoom >= 600)
      keptHistory.unshift({ ...message, content: trimContext(message.content, historyRoom) });
    break;
  }
  return [...keptSystem.map(systemMessage), ...keptHistory];
}
