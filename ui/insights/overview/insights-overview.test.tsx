// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chooseTrendKeyword, shuffled, useCarousel, wrapIndex } from "./insights-overview";

describe("the overview carousel", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("steps every six seconds and wraps, stops on a chosen dot until resumed, and starts again for another project", () => {
    const { result, rerender } = renderHook(({ count, project }) => useCarousel(count, project), {
      initialProps: { count: 3, project: "p1" },
    });
    act(() => vi.advanceTimersByTime(5999));
    expect(result.current.index).toBe(0);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.index).toBe(1);
    act(() => vi.advanceTimersByTime(12000));
    expect(result.current.index).toBe(0);
    act(() => result.current.goTo(2));
    act(() => vi.advanceTimersByTime(30000));
    expect(result.current).toMatchObject({ index: 2, paused: true });
    act(() => result.current.togglePause());
    act(() => vi.advanceTimersByTime(6000));
    expect(result.current.index).toBe(0);
    act(() => result.current.goTo(-1));
    expect(result.current).toMatchObject({ index: 2, paused: true });
    rerender({ count: 2, project: "p1" });
    expect(result.current.index).toBe(1);
    rerender({ count: 2, project: "p2" });
    expect(result.current).toMatchObject({ index: 0, paused: false });
  });

  it("does not rotate one panel", () => {
    const { result } = renderHook(() => useCarousel(1, "p"));
    act(() => vi.advanceTimersByTime(60000));
    expect(result.current.index).toBe(0);
  });

  it.each([
    [5, 3, 2],
    [-1, 3, 2],
    [0, 0, 0],
  ])("wraps %s among %s to %s", (index, count, wrapped) => {
    expect(wrapIndex(index, count)).toBe(wrapped);
  });
});

describe("the overview's choices", () => {
  it("shuffles uniformly from the platform's source", () => {
    expect(shuffled([1, 2, 3], () => 0)).toEqual([2, 3, 1]);
    expect(shuffled([1, 2, 3], () => 0.999)).toEqual([1, 2, 3]);
  });

  it.each([
    ["no keywords", [], [], null, null],
    ["keywords without snapshots", ["solar", "wind"], [], "wind", "solar"],
    ["the previous choice still banked", ["solar", "wind"], ["solar"], "WIND", "WIND"],
    ["a removed choice, picking one with a snapshot", ["solar", "wind"], ["Wind"], "tide", "wind"],
  ])("shows %s", (_name, bank, withSnapshots, previous, shown) => {
    expect(chooseTrendKeyword(bank, withSnapshots, previous, () => 0)).toBe(shown);
  });
});
