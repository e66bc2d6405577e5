// Replies whose follow-up prompts were still being made when the page closed
// (or whose job was lost) are settled once their time is up: prompts written
// into the answer are taken from it, otherwise the three canned ones.
import type { AssistantMessage } from "../../../ai";
import type { AssistantSettings } from "../../../data";
import { cannedFollowUpPrompts, extractFollowUps } from "../follow-ups";

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
export const deadlineGraceMs = 1500;

export function followUpTimeoutOf(message: AssistantMessage, settings: AssistantSettings): number {
  const local = message.modelProvider === "ollama";
  const setting = local
    ? settings.assistantAdvancedLocalFollowUpTimeoutMs
    : settings.assistantAdvancedCloudFollowUpTimeoutMs;
  return Number.isFinite(setting) ? clamp(setting, 1500, 30000) : local ? 6000 : 8000;
}

export function followUpDeadline(message: AssistantMessage, settings: AssistantSettings): number {
  return Date.parse(message.createdAt) + followUpTimeoutOf(message, settings) + deadlineGraceMs;
}

export interface PendingFollowUpStep {
  // The message to settle now and its new fields, or null.
  settle: { messageId: string; patch: Partial<AssistantMessage> } | null;
  // When to look again, or null when nothing is waiting.
  nextCheckAt: number | null;
}

const waiting = (message: AssistantMessage) =>
  message.role === "assistant" &&
  message.content.trim() !== "" &&
  !message.followUpPrompts?.length &&
  !message.interrupted;

// One message at a time, as the page handles them; `handled` are the ids this
// page has already settled or seen settled.
export function nextPendingFollowUp(
  messages: readonly AssistantMessage[],
  settings: AssistantSettings,
  handled: ReadonlySet<string>,
  now: number,
): PendingFollowUpStep {
  let nextCheckAt: number | null = null;
  for (let index = 0; index < messages.length; index += 1) {
    const message = messages[index]!;
    if (!waiting(message) || handled.has(message.id)) continue;
    const asked = messages
      .slice(0, index)
      .reverse()
      .find((earlier) => earlier.role === "user");
    if (!asked || asked.content.trim() === "") continue;
    const deadline = followUpDeadline(message, settings);
    if (message.followUpPromptsPending && deadline > now) {
      nextCheckAt = nextCheckAt === null ? deadline : Math.min(nextCheckAt, deadline);
      continue;
    }
    const extracted = extractFollowUps(message.content);
    const patch: Partial<AssistantMessage> = extracted.followUpPrompts.length
      ? { content: extracted.cleanedContent, followUpPrompts: extracted.followUpPrompts }
      : { followUpPrompts: cannedFollowUpPrompts({ userRequest: asked.content, assistantResponse: message.content }) };
    return {
      settle: {
        messageId: message.id,
        patch: { ...patch, followUpPromptsPending: false, followUpPromptsError: false },
      },
      nextCheckAt,
    };
  }
  return { settle: null, nextCheckAt };
}
