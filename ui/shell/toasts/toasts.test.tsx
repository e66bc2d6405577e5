// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dispatchCelebrations } from "../../components";
import { CelebrationToastHost } from "./celebration-toast-host";
import { MissionCompleteModal } from "./mission-complete-modal";
import { errorMessageOf, resetToastMemory, showToast } from "../../components/show-toast";
import { ToastHost } from "./toast-host";

beforeEach(() => {
  vi.useFakeTimers();
  resetToastMemory();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shownTitles = () => screen.queryAllByRole("status").map((toast) => toast.querySelector("p")?.textContent);
const raise = (title: string, body = "Body", tone = "info", lifetime?: number) =>
  act(() => showToast(title, body, tone, lifetime));
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("app toasts", () => {
  it("shows a toast repeated within 1.8 s once, and again once the repeats stop for longer", () => {
    render(<ToastHost />);
    raise("Could not save", "Disk full", "error");
    advance(1_000);
    raise("Could not save", "Disk full", "error");
    expect(shownTitles()).toEqual(["Could not save"]);
    // Each attempt renews the window, so a burst faster than 1.8 s stays one toast.
    advance(1_700);
    raise("Could not save", "Disk full", "error");
    expect(shownTitles()).toEqual(["Could not save"]);
    advance(2_000);
    raise("Could not save", "Disk full", "error");
    expect(shownTitles()).toEqual(["Could not save", "Could not save"]);
    // Another tone is another text.
    raise("Could not save", "Disk full", "warning");
    expect(shownTitles()).toHaveLength(3);
  });

  it.each([
    ["a blank body", "Saved", "   "],
    ["a blank title", " ", "Body"],
  ])("raises nothing for %s", (_name, title, body) => {
    render(<ToastHost />);
    raise(title, body);
    expect(shownTitles()).toEqual([]);
  });

  it("keeps the last four of six toasts raised in a burst, newest at the bottom", () => {
    render(<ToastHost />);
    for (const n of [1, 2, 3, 4, 5, 6]) raise(`Toast ${n}`);
    expect(shownTitles()).toEqual(["Toast 3", "Toast 4", "Toast 5", "Toast 6"]);
  });

  it("removes a toast after 5.2 s or its own lifetime, and holds it while pointed at", () => {
    render(<ToastHost />);
    raise("Default");
    raise("Short", "Body", "success", 1_000);
    advance(1_000);
    expect(shownTitles()).toEqual(["Default"]);
    fireEvent.mouseEnter(screen.getByRole("status"));
    advance(10_000);
    expect(shownTitles()).toEqual(["Default"]);
    fireEvent.mouseLeave(screen.getByRole("status"));
    advance(5_100);
    expect(shownTitles()).toEqual(["Default"]);
    advance(100);
    expect(shownTitles()).toEqual([]);
  });

  it("closes a toast at once through its dismiss button", () => {
    render(<ToastHost />);
    raise("Project created", '"Atlas" is ready.', "success");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss toast" }));
    expect(shownTitles()).toEqual([]);
  });

  it("ignores event items that are not toasts", () => {
    render(<ToastHost />);
    act(() => {
      window.dispatchEvent(new CustomEvent("tavorin:app:toast", { detail: { id: "x", title: "T", body: "B" } }));
      window.dispatchEvent(new CustomEvent("tavorin:app:toast", { detail: [null, { id: 1, title: "T", body: "B" }] }));
    });
    expect(shownTitles()).toEqual([]);
  });
});

describe("errorMessageOf", () => {
  it.each([
    [new Error("  Could not open database: locked  "), "Could not open database: locked"],
    [new Error("   "), "Something went wrong. Please try again."],
    ["  Disk full ", "Disk full"],
    ["", "Something went wrong. Please try again."],
    [{ message: "From a plain object" }, "From a plain object"],
    [42, "Something went wrong. Please try again."],
    [null, "Something went wrong. Please try again."],
  ])("takes the text of %o", (error, expected) => {
    expect(errorMessageOf(error)).toBe(expected);
  });
});

describe("celebrations", () => {
  it("shows a level-up as a toast and a mission as a dialog, from one event", () => {
    render(
      <>
        <CelebrationToastHost />
        <MissionCompleteModal />
      </>,
    );
    act(() =>
      dispatchCelebrations([
        { id: "c1", title: "Level 3 reached", body: "Keep going.", tone: "success" },
        {
          id: "c2",
          title: "Mission",
          presentation: "mission_modal",
          missionTitle: "Tune the dashboard",
          missionDifficulty: "easy",
          awardedXp: 1250,
        },
      ]),
    );
    expect(shownTitles()).toEqual(["Level 3 reached"]);
    const dialog = screen.getByRole("dialog", { name: "Mission complete" });
    expect(dialog.textContent).toContain("Tune the dashboard");
    expect(dialog.textContent).toContain("Easy mission completed.");
    expect(dialog.textContent).toContain(`+${(1250).toLocaleString()} XP`);
    advance(4_200);
    expect(shownTitles()).toEqual([]);
  });

  it("shows two missions one after the other", () => {
    render(<MissionCompleteModal />);
    act(() =>
      dispatchCelebrations([
        { id: "m1", title: "First", presentation: "mission_modal" },
        { id: "m2", title: "Second", presentation: "mission_modal", missionDifficulty: "hard" },
      ]),
    );
    expect(screen.getByRole("dialog").textContent).toContain("First");
    expect(screen.getByRole("dialog").textContent).toContain("Mission completed.");
    expect(screen.getByRole("dialog").textContent).toContain("+0 XP");
    fireEvent.click(screen.getByRole("button", { name: "Nice" }));
    expect(screen.getByRole("dialog").textContent).toContain("Hard mission completed.");
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
