// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GrowingListMarker, useGrowingList } from "./use-growing-list";

// The browser's observer stood in for: the test says when the marker is in view.
class FakeObserver {
  static watching = new Set<FakeObserver>();
  constructor(private readonly report: (entries: { isIntersecting: boolean }[]) => void) {}
  observe() {
    FakeObserver.watching.add(this);
  }
  disconnect() {
    FakeObserver.watching.delete(this);
  }
  static show() {
    act(() => {
      for (const observer of [...FakeObserver.watching]) observer.report([{ isIntersecting: true }]);
    });
  }
}

function List({ total }: { total: number }) {
  const list = useGrowingList(total, 10);
  return (
    <ul>
      {Array.from({ length: list.count }, (_, index) => (
        <li key={index}>Row {index}</li>
      ))}
      <GrowingListMarker list={list} />
    </ul>
  );
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  FakeObserver.watching.clear();
});

describe("a growing list", () => {
  beforeEach(() => vi.stubGlobal("IntersectionObserver", FakeObserver));

  it("draws one step, then one more each time its marker comes into view, and stops at the end", () => {
    render(<List total={25} />);
    expect(screen.getAllByRole("listitem")).toHaveLength(10);
    FakeObserver.show();
    expect(screen.getAllByRole("listitem")).toHaveLength(20);
    FakeObserver.show();
    expect(screen.getAllByRole("listitem")).toHaveLength(25);
    expect(document.querySelector("[data-growing-list-marker]")).toBeNull();
    expect(FakeObserver.watching.size).toBe(0);
  });

  it("draws a short list whole without watching anything", () => {
    render(<List total={4} />);
    expect(screen.getAllByRole("listitem")).toHaveLength(4);
    expect(FakeObserver.watching.size).toBe(0);
  });
});

it("draws every item where the browser cannot watch the marker", () => {
  vi.stubGlobal("IntersectionObserver", undefined);
  render(<List total={25} />);
  expect(screen.getAllByRole("listitem")).toHaveLength(25);
});
