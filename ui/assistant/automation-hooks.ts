// Window journeys drive the shared chat client from WebDriver scripts, which
// cannot import the bundle's modules. The client is handed to them only while
// the web view is controlled by automation (the shell allows that only in test
// runs); it adds nothing a page script could not already do through the bridge.
import { assistantChatService } from "../ai";

declare global {
  interface Window {
    __TAVORIN_AUTOMATION__?: { assistantChatService: typeof assistantChatService };
  }
}

export function exposeChatClientToAutomation(): void {
  if (typeof window === "undefined" || typeof navigator === "undefined" || !navigator.webdriver) return;
  window.__TAVORIN_AUTOMATION__ = Object.freeze({ assistantChatService });
}
