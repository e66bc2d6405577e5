// What the meeting passes send and read of a chat: the system and user message
// pair under the pass's fixed ids, and the answer text of the reply, with the
// model's reasoning set apart and the chat client's stand-in for an empty
// answer counted as no answer.
import { noResponseText, splitReasoning, type AssistantMessage } from "../../ai";
import { nowIso } from "../../data";

export function passMessages(idPrefix: string, system: string, user: string): AssistantMessage[] {
  const createdAt = nowIso();
  return [
    { id: `${idPrefix}-system`, role: "system", content: system, createdAt },
    { id: `${idPrefix}-user`, role: "user", content: user, createdAt },
  ];
}

export function replyAnswer(reply: Pick<AssistantMessage, "content">): string {
  const answer = splitReasoning(reply.content).answerText.trim();
  return answer === noResponseText ? "" : answer;
}
