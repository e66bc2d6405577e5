// A model answer as blocks: plain Markdown or one of the four call-outs the
// style prompt invites ("Insight:", "Warning:", ...), with its reasoning kept
// apart. Computed once when a reply is finished and stored on the message;
// older messages without one get it computed when shown.
import { splitReasoning, type AssistantMessage } from "../../../ai";
import { extractFollowUps } from "../follow-ups";
import { normalizeMarkdown } from "./normalize-markdown";

export const calloutTypes = ["insight", "warning", "recommendation", "example"] as const;
export type CalloutType = (typeof calloutTypes)[number];
export type AnswerBlockType = "markdown" | CalloutType;

export interface AnswerBlock {
  type: AnswerBlockType;
  title?: string;
  markdown: string;
}

export interface StructuredAnswer {
  version: 1;
  answerBlocks: AnswerBlock[];
  reasoningBlocks?: AnswerBlock[];
}

export const noResponseMarkdown = "_No response returned._";

const label = String.raw`(example|insight|recommendation|warning)`;
const calloutLines = [
  new RegExp(String.raw`^${label}:\s*(.*)$`, "i"),
  new RegExp(String.raw`^\*\*${label}:?\*\*\s*:?\s*(.*)$`, "i"),
  new RegExp(String.raw`^#{1,6}\s+${label}(?=\s|:|$):?\s*(.*)$`, "i"),
];

function calloutLine(line: string): { type: CalloutType; rest: string } | null {
  const trimmed = line.trim();
  for (const pattern of calloutLines) {
    const match = pattern.exec(trimmed);
    if (match) return { type: match[1]!.toLowerCase() as CalloutType, rest: match[2]!.trim() };
  }
  return null;
}

// Cut at blank lines, never inside fenced code.
function segmentsOf(text: string): string[] {
  const segments: string[] = [];
  let current: string[] = [];
  let fence: string | null = null;
  for (const line of text.replace(/\r\n?/g, "\n").trim().split("\n")) {
    const marker = /^(```|~~~)/.exec(line.trim())?.[1] ?? null;
    if (fence === null && marker) fence = marker;
    else if (fence !== null && marker === fence) fence = null;
    if (fence === null && line.trim() === "") {
      segments.push(current.join("\n"));
      current = [];
    } else current.push(line);
  }
  segments.push(current.join("\n"));
  return segments.map((segment) => segment.trim()).filter(Boolean);
}

const titleOf = (type: CalloutType) => type[0]!.toUpperCase() + type.slice(1);

export function blocksOf(text: string): AnswerBlock[] {
  const segments = segmentsOf(text);
  const blocks: AnswerBlock[] = [];
  const add = (block: AnswerBlock) => {
    const previous = blocks.at(-1);
    if (block.type === "markdown") {
      if (!block.markdown) return;
      if (previous?.type === "markdown") {
        previous.markdown = `${previous.markdown}\n\n${block.markdown}`;
        return;
      }
    }
    blocks.push(block);
  };
  for (let at = 0; at < segments.length; at += 1) {
    const [first, ...others] = segments[at]!.split("\n");
    const callout = calloutLine(first!);
    if (!callout) {
      add({ type: "markdown", markdown: normalizeMarkdown(segments[at]!) });
      continue;
    }
    let body = [callout.rest, ...others.map((line) => line.trim())].filter(Boolean).join("\n");
    const next = segments[at + 1];
    if (!body && next !== undefined && !calloutLine(next.split("\n")[0]!)) {
      body = next;
      at += 1;
    }
    add({ type: callout.type, title: titleOf(callout.type), markdown: normalizeMarkdown(body) });
  }
  return blocks;
}

export function structureAnswer(content: string): StructuredAnswer {
  const { answerText, reasoningText } = splitReasoning(extractFollowUps(content).cleanedContent);
  const answerBlocks = blocksOf(answerText);
  const reasoningBlocks = blocksOf(reasoningText);
  return {
    version: 1,
    answerBlocks: answerBlocks.length ? answerBlocks : [{ type: "markdown", markdown: noResponseMarkdown }],
    ...(reasoningBlocks.length ? { reasoningBlocks } : {}),
  };
}

function isStructuredAnswer(value: unknown): value is StructuredAnswer {
  if (typeof value !== "object" || value === null) return false;
  const answer = value as Partial<StructuredAnswer>;
  return answer.version === 1 && Array.isArray(answer.answerBlocks) && answer.answerBlocks.length > 0;
}

export function getStructuredAnswer(message: AssistantMessage): StructuredAnswer | null {
  if (message.role !== "assistant") return null;
  return isStructuredAnswer(message.structuredContent) ? message.structuredContent : structureAnswer(message.content);
}

export function withStructuredAnswer(message: AssistantMessage): AssistantMessage {
  if (message.role !== "assistant" || isStructuredAnswer(message.structuredContent)) return message;
  return { ...message, structuredContent: structureAnswer(message.content) };
}
