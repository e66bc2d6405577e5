import { describe, expect, it } from "vitest";
import { dialogPosition, dialogWidth, highlightBox, nextShownStep, tourSteps } from "./tour-steps";

const wide = { width: 1440, height: 840 };

describe("tour geometry", () => {
  it.each([
    [1440, 320],
    [300, 284],
    [200, 184],
  ])("makes the dialog on a %d px window %d px wide", (width, expected) => {
    expect(dialogWidth({ width, height: 800 })).toBe(expected);
  });

  it("centres the dialog below a target for bottom placement", () => {
    expect(dialogPosition({ left: 400, top: 100, width: 200, height: 40 }, "bottom", wide)).toEqual({
      left: 340,
      top: 154,
      width: 320,
    });
  });

  it("pushes the dialog up for a target in the last 220 pixels and keeps it inside the window", () => {
    expect(dialogPosition({ left: 400, top: 760, width: 200, height: 40 }, "bottom", wide).top).toBe(620);
    expect(dialogPosition({ left: 1400, top: 10, width: 30, height: 20 }, "bottom", wide).left).toBe(1440 - 320 - 8);
    expect(dialogPosition({ left: 0, top: 300, width: 260, height: 400 }, "right", wide)).toEqual({
      left: 274,
      top: 300,
      width: 320,
    });
    expect(dialogPosition({ left: 500, top: 100, width: 100, height: 30 }, "top", wide).top).toBe(8);
    expect(dialogPosition({ left: 500, top: 400, width: 100, height: 30 }, "left", wide).left).toBe(500 - 320 - 14);
  });

  it("frames the target with padding, never past the window's margin", () => {
    expect(highlightBox({ left: 100, top: 50, width: 40, height: 20 })).toEqual({
      left: 92,
      top: 42,
      width: 56,
      height: 36,
    });
    expect(highlightBox({ left: 2, top: 0, width: 40, height: 20 })).toEqual({
      left: 8,
      top: 8,
      width: 56,
      height: 36,
    });
  });

  it("passes over steps without a target in either direction", () => {
    const shown = new Set(["sidebar-tools", "settings-about"]);
    const hasTarget = (step: { id: string }) => shown.has(step.id);
    expect(nextShownStep(0, 1, hasTarget)).toBe(1);
    expect(nextShownStep(2, 1, hasTarget)).toBe(8);
    expect(nextShownStep(0, -1, hasTarget)).toBeNull();
    expect(nextShownStep(7, -1, hasTarget)).toBe(1);
    expect(tourSteps.map((s) => s.id)).toEqual([
      "home",
      "sidebar-tools",
      "projects",
      "inside-project",
      "focus-vs-compass",
      "customize",
      "new-chat",
      "local-workspace",
      "settings-about",
    ]);
    expect(tourSteps[4]!.title).toBe("Zivezed vs Insights");
  });
});
