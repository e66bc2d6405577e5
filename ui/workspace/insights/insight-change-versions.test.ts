// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { insightChangeEvents } from "./insight-counts";
import { useAnyInsightVersion, useProjectInsightVersion } from "./insight-change-versions";

describe("insight change versions", () => {
  it("wakes a project's reader for its own events, and every reader for another window's change", () => {
    let renders = { p1: 0, p2: 0 };
    const first = renderHook(() => {
      renders.p1 += 1;
      return useProjectInsightVersion("p1");
    });
    const second = renderHook(() => {
      renders.p2 += 1;
      return useProjectInsightVersion("p2");
    });
    const any = renderHook(() => useAnyInsightVersion());
    const [start1, start2, startAny] = [first.result.current, second.result.current, any.result.current];
    renders = { p1: 0, p2: 0 };

    act(() => {
      for (const name of insightChangeEvents)
        window.dispatchEvent(new CustomEvent(name, { detail: { projectId: "p1" } }));
    });
    expect(first.result.current).not.toBe(start1);
    expect(second.result.current).toBe(start2);
    expect(renders.p2).toBe(0);
    expect(any.result.current).toBe(startAny + insightChangeEvents.length);

    act(() => {
      window.dispatchEvent(new StorageEvent("storage", { key: "tavorin-insights-progress-notes" }));
    });
    expect(second.result.current).not.toBe(start2);
  });
});
