// The page's one sender: a module-wide instance, so the reply in flight, its
// follow-up job and the typewriter outlive a re-render and are shared by
// every view of the assistant; the shell's sources are handed in once.
import { useState } from "react";
import { AssistantSender } from "../services/send/assistant-sender";
import type { AssistantProjectSources } from "../services/project-context-sources";
import { useAssistantStore } from "../stores/assistant-store";

let shared: { sender: AssistantSender; sources: AssistantProjectSources } | null = null;

export interface SenderEvents {
  onThreadCreated: (threadId: string) => void;
  onError: (message: string | null) => void;
}

// Events go to the page shown now, whichever page made the sender.
const events: SenderEvents = { onThreadCreated: () => {}, onError: () => {} };

export function useAssistantSender(sources: AssistantProjectSources, handlers: SenderEvents): AssistantSender {
  Object.assign(events, handlers);
  const [sender] = useState(() => {
    if (!shared || shared.sources !== sources) {
      shared = {
        sources,
        sender: new AssistantSender({
          store: useAssistantStore,
          index: sources.index,
          onThreadCreated: (threadId) => events.onThreadCreated(threadId),
          onError: (message) => events.onError(message),
        }),
      };
    }
    return shared.sender;
  });
  return sender;
}
