import { afterEach, beforeEach, vi } from "vitest";

// An observer that never reports: a growing list's marker never comes into
// view, so only the list's first step is drawn.
class UnseenObserver {
  observe() {}
  disconnect() {}
}

export function keepGrowingListMarkersUnseen(): void {
  beforeEach(() => vi.stubGlobal("IntersectionObserver", UnseenObserver));
  afterEach(() => vi.unstubAllGlobals());
}
