// Resolves once the router has rendered its first page and the window has had
// a frame to paint it: the moment for start-up work the first page does not
// need. A window that starts hidden gets no animation frames, so a timer
// stands in for the frame after a second.
import type { AnyRouter } from "@tanstack/react-router";

const hiddenWindowFallbackMs = 1000;

export function firstPageShown(router: AnyRouter): Promise<void> {
  return new Promise((resolve) => {
    const unsubscribe = router.subscribe("onRendered", () => {
      unsubscribe();
      requestAnimationFrame(() => setTimeout(resolve, 0));
      setTimeout(resolve, hiddenWindowFallbackMs);
    });
  });
}
