// The answer text of a chat reply as the meeting passes read it: the model's
// reasoning is set apart, and the chat client's stand-in for an empty answer
// counts as no answer.
import { noResponseText, splitReasoning, type AssistantMessage } from "../../ai";

export function replyAnswer(reply: Pick<AssistantMessage, "content">): string {
  const answer = splitReasoning(reply.content).answerText.trim();
  return answer === noResponseText ? "" : answer;
}
