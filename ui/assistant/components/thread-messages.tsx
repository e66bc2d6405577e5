// The open thread's messages and, below them, the reply being produced. Only
// the reply re-renders while it streams: the messages above it are memoised.
import { memo, useEffect, useRef } from "react";
import type { AssistantMessage } from "../../ai";
import type { AssistantChatThread } from "../stores/assistant-store-storage";
import { useAssistantStore } from "../stores/assistant-store";
import { AssistantMessageView } from "./assistant-message";

const StoredMessage = memo(AssistantMessageView);

function PendingReply({ threadId, onShown }: { threadId: string; onShown: () => void }) {
  const pending = useAssistantStore((state) => (state.pendingResponse?.threadId === threadId ? state.pendingResponse.message : null));
  useEffect(onShown, [pending?.content, onShown]);
  return pending ? <AssistantMessageView message={pending} streaming /> : null;
}

export interface ThreadMessagesProps {
  thread: AssistantChatThread | null;
  onFollowUp: (prompt: string) => void;
}

export function ThreadMessages({ thread, onFollowUp }: ThreadMessagesProps) {
  const end = useRef<HTMLDivElement>(null);
  const scrollToEnd = useRef(() => end.current?.scrollIntoView?.({ block: "end" })).current;
  const replying = useAssistantStore((state) => state.pendingResponse !== null);
  useEffect(scrollToEnd, [thread?.messages.length, scrollToEnd]);
  const messages: readonly AssistantMessage[] = thread?.messages ?? [];
  return (
    <div className="min-h-0 flex-1 space-y-3 overflow-y-auto p-4" data-testid="assistant-messages">
      {!thread && !replying && (
        <p className="text-sm text-fg-muted">Ask about your work. Attach a project to ground the answer in its plans, tasks, knowledge and insights.</p>
      )}
      {messages.map((message) => <StoredMessage key={message.id} message={message} onFollowUp={onFollowUp} />)}
      {thread && <PendingReply threadId={thread.id} onShown={scrollToEnd} />}
      <div ref={end} />
    </div>
  );
}
