// The page's one sender: a module-wide instance, so the reply in flight, its
// follow-up job and the typewriter outlive a re-render and a change of page.
import { AssistantSender } from "../services/send/assistant-sender";
import { workspaceSearchIndex } from "../services/context/workspace-search-index";
import { useAssistantStore } from "../stores/assistant-store";

export interface SenderEvents {
  onThreadCreated: (threadId: string) => void;
  onError: (message: string | null) => void;
}

// Events go to the page shown now.
const events: SenderEvents = { onThreadCreated: () => {}, onError: () => {} };

const sender = new AssistantSender({
  store: useAssistantStore,
  index: workspaceSearchIndex,
  onThreadCreated: (threadId) => events.onThreadCreated(threadId),
  onError: (message) => events.onError(message),
});

// The same sender for a surface that does not take over the page's events
// (the mini chat, which names its own threads).
export const sharedAssistantSender: AssistantSender = sender;

export function useAssistantSender(handlers: SenderEvents): AssistantSender {
  Object.assign(events, handlers);
  return sender;
}
