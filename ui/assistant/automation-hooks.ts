// Window journeys and benchmarks drive the shared chat client and the
// knowledge search from WebDriver scripts, which cannot import the bundle's
// modules. They are handed over only while the web view is controlled by
// automation (the shell allows that only in test runs); they add nothing a
// page script could not already do through the bridge.
import { assistantChatService } from "../ai";
import { searchForChat } from "../workspace/knowledge-search";

declare global {
  interface Window {
    __TAVORIN_AUTOMATION__?: { assistantChatService: typeof assistantChatService; searchForChat: typeof searchForChat };
  }
}

export function exposeChatClientToAutomation(): void {
  if (typeof window === "undefined" || typeof navigator === "undefined" || !navigator.webdriver) return;
  window.__TAVORIN_AUTOMATION__ = Object.freeze({ assistantChatService, searchForChat });
}
