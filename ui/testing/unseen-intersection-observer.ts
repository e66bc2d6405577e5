import { afterEach, beforeEach, vi } from "vitest";
import { ScriptedIntersectionObserver } from "./scripted-intersection-observer";

// An observer that reports only when a test shows the markers: a growing
// list's marker otherwise never comes into view, so only the list's first step
// is drawn.
export function keepGrowingListMarkersUnseen(): void {
  beforeEach(() => vi.stubGlobal("IntersectionObserver", ScriptedIntersectionObserver));
  afterEach(() => {
    vi.unstubAllGlobals();
    ScriptedIntersectionObserver.watching.clear();
  });
}
