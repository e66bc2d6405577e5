// Settles the open thread's replies whose follow-up prompts were left pending
// (the page closed, or the job was lost) once their time is up; with
// follow-ups off, every pending flag is cleared instead.
import { useEffect, useRef, useState } from "react";
import type { AssistantSettings } from "../../data";
import { nextPendingFollowUp } from "../services/send/pending-follow-ups";
import type { AssistantChatThread } from "../stores/assistant-store-storage";
import { useAssistantStore } from "../stores/assistant-store";

export function usePendingFollowUps(
  thread: AssistantChatThread | null,
  settings: AssistantSettings | undefined,
  replying: boolean,
) {
  const handled = useRef(new Set<string>());
  const [tick, setTick] = useState(0);
  const update = useAssistantStore((state) => state.updateMessageInThread);
  useEffect(() => {
    if (!thread || !settings || replying) return;
    if (!settings.followUpAgentEnabled) {
      for (const message of thread.messages) {
        if (message.followUpPromptsPending) update(thread.id, message.id, { followUpPromptsPending: false });
      }
      return;
    }
    const step = nextPendingFollowUp(thread.messages, settings, handled.current, Date.now());
    if (step.settle) {
      handled.current.add(step.settle.messageId);
      update(thread.id, step.settle.messageId, step.settle.patch);
      return;
    }
    if (step.nextCheckAt === null) return;
    const timer = setTimeout(() => setTick((count) => count + 1), Math.max(0, step.nextCheckAt - Date.now()));
    return () => clearTimeout(timer);
  }, [thread, settings, replying, update, tick]);
}
