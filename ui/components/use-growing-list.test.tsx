// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ScriptedIntersectionObserver } from "../testing/scripted-intersection-observer";
import { GrowingListMarker, useGrowingList } from "./use-growing-list";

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
  ScriptedIntersectionObserver.watching.clear();
});

describe("a growing list", () => {
  beforeEach(() => vi.stubGlobal("IntersectionObserver", ScriptedIntersectionObserver));

  it("draws one step, then one more each time its marker comes into view, and stops at the end", () => {
    render(<List total={25} />);
    expect(screen.getAllByRole("listitem")).toHaveLength(10);
    ScriptedIntersectionObserver.show();
    expect(screen.getAllByRole("listitem")).toHaveLength(20);
    ScriptedIntersectionObserver.show();
    expect(screen.getAllByRole("listitem")).toHaveLength(25);
    expect(document.querySelector("[data-growing-list-marker]")).toBeNull();
    expect(ScriptedIntersectionObserver.watching.size).toBe(0);
  });

  it("draws a short list whole without watching anything", () => {
    render(<List total={4} />);
    expect(screen.getAllByRole("listitem")).toHaveLength(4);
    expect(ScriptedIntersectionObserver.watching.size).toBe(0);
  });
});

it("draws every item where the browser cannot watch the marker", () => {
  vi.stubGlobal("IntersectionObserver", undefined);
  render(<List total={25} />);
  expect(screen.getAllByRole("listitem")).toHaveLength(25);
});
