// Lets the page write what its editors still hold back before it goes away:
// the window awaits the writes when it is closed (its own close button and the
// window manager's close alike), and a page that is hidden for good (reload,
// navigation) starts them on pagehide, where nothing can be awaited.
import { onBeforeWindowClose } from "../bridge";
import { flushPendingWrites } from "../data";

export function writePendingOnExit(): void {
  onBeforeWindowClose(flushPendingWrites);
  window.addEventListener("pagehide", () => void flushPendingWrites());
}
