// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAutosave, useSaveTracker } from "./use-autosave";

// A page whose autosave stores `text`, and whose own Save runs through the same tracker.
function setup() {
  const finishes: (() => void)[] = [];
  const stored: string[] = [];
  const hook = renderHook(
    ({ text, enabled }) => {
      const tracker = useSaveTracker();
      const save = () =>
        tracker.track(
          () =>
            new Promise<void>((finish) =>
              finishes.push(() => {
                stored.push(text);
                finish();
              }),
            ),
        );
      useAutosave(tracker, enabled, 600, save, () => undefined, text);
      return tracker;
    },
    { initialProps: { text: "a", enabled: true } },
  );
  return { ...hook, finishes, stored };
}

describe("the autosave scheduler", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves once the delay has passed since the last change", async () => {
    const { rerender, finishes } = setup();
    await act(async () => vi.advanceTimersByTime(400));
    rerender({ text: "ab", enabled: true });
    await act(async () => vi.advanceTimersByTime(400));
    expect(finishes).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(200));
    expect(finishes).toHaveLength(1);
  });

  it("runs a save that fell due during a running one after it ends, never beside it", async () => {
    const { result, rerender, finishes, stored } = setup();
    await act(async () => vi.advanceTimersByTime(600));
    expect(result.current.saving).toBe(true);
    rerender({ text: "ab", enabled: true });
    await act(async () => vi.advanceTimersByTime(600));
    expect(finishes).toHaveLength(1);
    await act(async () => finishes[0]!());
    expect(result.current.saving).toBe(false);
    await act(async () => vi.advanceTimersByTime(600));
    expect(finishes).toHaveLength(2);
    await act(async () => finishes[1]!());
    expect(stored).toEqual(["a", "ab"]);
  });

  it("does not run a deferred save again once the page no longer wants it", async () => {
    const { rerender, finishes } = setup();
    await act(async () => vi.advanceTimersByTime(600));
    rerender({ text: "ab", enabled: true });
    await act(async () => vi.advanceTimersByTime(600));
    rerender({ text: "ab", enabled: false });
    await act(async () => finishes[0]!());
    await act(async () => vi.advanceTimersByTime(2000));
    expect(finishes).toHaveLength(1);
  });
});
