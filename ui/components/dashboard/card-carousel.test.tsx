// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CardCarousel } from "./card-carousel";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const cards = ["a", "b", "c"].map((id) => ({ id, templateId: id }));
const carousel = (count: number) =>
  render(
    <CardCarousel
      cards={cards.slice(0, count)}
      intervalMs={5000}
      renderCard={(card) => <p>{`card ${card.id}`}</p>}
      titleOf={(card) => card.id.toUpperCase()}
      dotLabel={(position) => `Show item ${position}`}
      emptyText="This stack is empty."
    />,
  );
const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("a stack's carousel", () => {
  it("advances each interval and wraps, but not while pointed at or paused", () => {
    const { container } = carousel(3);
    expect(screen.getByText("A · 1 of 3")).toBeTruthy();
    tick(5000);
    expect(screen.getByText("card b")).toBeTruthy();
    fireEvent.pointerEnter(container.firstElementChild!);
    tick(15000);
    expect(screen.getByText("card b")).toBeTruthy();
    fireEvent.pointerLeave(container.firstElementChild!);
    tick(5000);
    tick(5000);
    expect(screen.getByText("A · 1 of 3")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Pause rotation" }));
    tick(20000);
    expect(screen.getByText("card a")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Previous card" }));
    expect(screen.getByText("C · 3 of 3")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Show item 2" }));
    expect(screen.getByText("card b")).toBeTruthy();
  });

  it("shows a single card without controls and an empty stack with its sentence", () => {
    carousel(1);
    expect(screen.getByText("card a")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
    cleanup();
    carousel(0);
    expect(screen.getByText("This stack is empty.")).toBeTruthy();
  });
});
