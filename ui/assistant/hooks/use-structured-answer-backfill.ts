// Stores the structured answer on the open thread's replies that were kept
// without one (older threads, or a reply stored before it was structured), so
// each message is structured once and read as stored from then on. The thread
// is written once for all of them: every store write is persisted whole.
import { useEffect } from "react";
import { withStructuredAnswer } from "../services/answer/structure-answer";
import type { AssistantChatThread } from "../stores/assistant-store-storage";
import { useAssistantStore } from "../stores/assistant-store";

export function useStructuredAnswerBackfill(thread: AssistantChatThread | null) {
  const replace = useAssistantStore((state) => state.replaceThreadMessages);
  useEffect(() => {
    if (!thread) return;
    const messages = thread.messages.map(withStructuredAnswer);
    if (messages.some((message, at) => message !== thread.messages[at])) replace(thread.id, messages);
  }, [thread, replace]);
}
