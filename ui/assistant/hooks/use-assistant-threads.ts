// The assistant threads for pages that list them, re-read when the thread
// store announces a change in this window or another window writes it.
import { useEffect, useState } from "react";
import { assistantStoreChangedEvent, assistantStoreKey, readAssistantThreads, type AssistantThread } from "../../ai";

export function useAssistantThreads(): AssistantThread[] {
  const [threads, setThreads] = useState(readAssistantThreads);
  useEffect(() => {
    const reread = () => setThreads(readAssistantThreads());
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === assistantStoreKey) reread();
    };
    window.addEventListener(assistantStoreChangedEvent, reread);
    window.addEventListener("storage", onStorage);
    return () => {
      window.removeEventListener(assistantStoreChangedEvent, reread);
      window.removeEventListener("storage", onStorage);
    };
  }, []);
  return threads;
}
