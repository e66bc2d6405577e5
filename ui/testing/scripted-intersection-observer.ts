import { act } from "@testing-library/react";

// The browser's observer stood in for: the test says when the watched markers
// come into view.
export class ScriptedIntersectionObserver {
  static watching = new Set<ScriptedIntersectionObserver>();
  constructor(private readonly report: (entries: { isIntersecting: boolean }[]) => void) {}
  observe() {
    ScriptedIntersectionObserver.watching.add(this);
  }
  disconnect() {
    ScriptedIntersectionObserver.watching.delete(this);
  }
  static show() {
    act(() => {
      for (const observer of [...ScriptedIntersectionObserver.watching]) observer.report([{ isIntersecting: true }]);
    });
  }
}
