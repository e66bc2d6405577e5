// Resolves once the router has rendered its first page and the window has had
// a frame to paint it: the moment for start-up work the first page does not need.
import type { AnyRouter } from "@tanstack/react-router";

export function firstPageShown(router: AnyRouter): Promise<void> {
  return new Promise((resolve) => {
    const unsubscribe = router.subscribe("onRendered", () => {
      unsubscribe();
      requestAnimationFrame(() => setTimeout(resolve, 0));
    });
  });
}
