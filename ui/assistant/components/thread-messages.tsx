// The open thread's messages and, below them, the reply being produced. Only
// the reply re-renders while it streams: the messages above it are memoised.
// A long thread is drawn from its end, a batch of older messages each frame,
// so opening it never holds the page for long; each batch keeps the view's
// distance from the end, so the reader does not see the list move. The list
// remembers that distance per tab, and opened for one message it shows that
// message instead.
import { memo, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import type { AssistantMessage } from "../../ai";
import { useAssistantStore } from "../stores/assistant-store";
import { AssistantMessageView } from "./assistant-message";

const StoredMessage = memo(AssistantMessageView);

// How long the focused message stays the reason for the address.
export const focusHoldMs = 480;
// Messages drawn at once when a thread opens, and then per frame: a long
// structured answer takes several milliseconds to parse, clean and lay out.
export const messageBatch = 4;

// Distance of the view from the list's end, per tab, for this session.
const distanceFromEndByTab = new Map<string, number>();

function PendingReply({ threadId, onShown }: { threadId: string; onShown: () => void }) {
  const pending = useAssistantStore((state) =>
    state.pendingResponse?.threadId === threadId ? state.pendingResponse.message : null,
  );
  useEffect(onShown, [pending?.content, onShown]);
  return pending ? <AssistantMessageView message={pending} streaming /> : null;
}

export interface ThreadMessagesProps {
  threadId: string | null;
  onFollowUp: (prompt: string) => void;
  // Shown while the thread has no messages and nothing is being produced.
  emptyView: ReactNode;
  tabId: string;
  focusMessageId?: string;
  onFocusShown?: () => void;
}

const distanceFromEnd = (list: HTMLElement) => list.scrollHeight - list.clientHeight - list.scrollTop;

const noMessages: readonly AssistantMessage[] = [];

export function ThreadMessages({
  threadId,
  onFollowUp,
  emptyView,
  tabId,
  focusMessageId,
  onFocusShown,
}: ThreadMessagesProps) {
  const list = useRef<HTMLDivElement>(null);
  const thread = useAssistantStore((state) =>
    threadId ? (state.threads.find((held) => held.id === threadId) ?? null) : null,
  );
  const replying = useAssistantStore(
    (state) => state.pendingResponse !== null && state.pendingResponse.threadId === thread?.id,
  );
  const messages = thread?.messages ?? noMessages;
  const total = messages.length;
  const focusIndex = focusMessageId ? messages.findIndex((message) => message.id === focusMessageId) : -1;
  const firstBatch = Math.min(total, Math.max(messageBatch, focusIndex >= 0 ? total - focusIndex + 2 : 0));
  const [shown, setShown] = useState({ tab: tabId, count: firstBatch });
  const count = shown.tab === tabId ? Math.min(total, Math.max(shown.count, firstBatch)) : firstBatch;
  // The distance from the end to keep through the next draw; null follows the end.
  const keep = useRef<number | null>(null);
  const arrived = useRef<string | null>(null);
  const lastTotal = useRef(total);

  const scrollToEnd = useRef(() => {
    const element = list.current;
    if (element) element.scrollTop = element.scrollHeight;
  }).current;

  // Arrival in a tab: the focused message, else the remembered distance from
  // the end, else the end.
  useLayoutEffect(() => {
    const element = list.current;
    if (!element || arrived.current === tabId) return;
    arrived.current = tabId;
    lastTotal.current = total;
    if (shown.tab !== tabId) setShown({ tab: tabId, count: firstBatch });
    const focused = focusMessageId
      ? [...element.querySelectorAll("[data-message-id]")].find(
          (node) => node.getAttribute("data-message-id") === focusMessageId,
        )
      : undefined;
    if (focused) {
      focused.scrollIntoView?.({ block: "center" });
      keep.current = distanceFromEnd(element);
      return;
    }
    keep.current = distanceFromEndByTab.get(tabId) ?? 0;
    element.scrollTop = element.scrollHeight - element.clientHeight - keep.current;
  }, [tabId, total, focusMessageId, firstBatch, shown.tab]);

  // Every draw keeps the view's distance from the end; a new message goes to the end.
  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    if (total > lastTotal.current) keep.current = 0;
    lastTotal.current = total;
    if (keep.current !== null) element.scrollTop = element.scrollHeight - element.clientHeight - keep.current;
  }, [count, total]);

  // Older messages join a batch per frame until the thread is whole.
  useEffect(() => {
    if (count >= total) return;
    const frame = requestAnimationFrame(() => {
      if (list.current) keep.current = distanceFromEnd(list.current);
      setShown({ tab: tabId, count: Math.min(total, count + messageBatch) });
    });
    return () => cancelAnimationFrame(frame);
  }, [count, total, tabId]);

  useEffect(() => {
    if (!focusMessageId || !onFocusShown) return;
    const timer = setTimeout(onFocusShown, focusHoldMs);
    return () => clearTimeout(timer);
  }, [focusMessageId, onFocusShown]);

  const onScroll = () => {
    const element = list.current;
    if (!element) return;
    const distance = distanceFromEnd(element);
    keep.current = distance;
    distanceFromEndByTab.set(tabId, distance);
  };
  const onPendingShown = useRef(() => {
    // Only a reader at the end follows the reply.
    if (keep.current !== null && keep.current < 4) scrollToEnd();
  }).current;

  return (
    <div
      ref={list}
      onScroll={onScroll}
      className="min-h-0 flex-1 space-y-3 overflow-y-auto p-4"
      data-testid="assistant-messages"
      data-messages-shown={count}
      data-messages-total={total}
    >
      {total === 0 && !replying && emptyView}
      {messages.slice(total - count).map((message) => (
        // Off screen, a message is neither laid out nor painted until it comes near.
        <div key={message.id} className="[contain-intrinsic-size:auto_240px] [content-visibility:auto]">
          <StoredMessage message={message} onFollowUp={onFollowUp} />
        </div>
      ))}
      {thread && <PendingReply threadId={thread.id} onShown={onPendingShown} />}
    </div>
  );
}
