import { describe, expect, it } from "vitest";
import { clampRightPanelWidth, clampSidebarWidth, initialFrameWidths } from "./frame-widths";

describe("main frame widths", () => {
  it.each([
    ["a stored 900 on a 1440 window with a 280 sidebar", 900, 1440, 280, 640],
    ["a stored 900 on a 1000 window", 900, 1000, 280, 300],
    ["a stored 900 on a 900 window (never below the minimum)", 900, 900, 280, 260],
    ["a stored 100", 100, 1440, 280, 260],
    ["the collapsed rail", 700, 1200, 72, 640],
  ])("clamps the right panel: %s", (_name, wanted, windowWidth, sidebar, expected) => {
    expect(clampRightPanelWidth(wanted, windowWidth, sidebar)).toBe(expected);
  });

  it.each([
    ["no docked panel", 600, 1440, 0, 520],
    ["a docked 640 panel on 1440", 600, 1440, 640, 380],
    ["a docked panel leaving less than the minimum", 600, 1000, 640, 220],
    ["a stored 100", 100, 1440, 0, 220],
  ])("clamps the expanded sidebar: %s", (_name, wanted, windowWidth, panel, expected) => {
    expect(clampSidebarWidth(wanted, windowWidth, panel)).toBe(expected);
  });

  it.each([
    [
      "nothing stored, modal panel",
      { storedSidebar: null, storedPanel: null, windowWidth: 1440, panelDocked: false },
      { sidebar: 280, panel: 300 },
    ],
    [
      "a stored 900 panel, modal",
      { storedSidebar: null, storedPanel: 900, windowWidth: 1440, panelDocked: false },
      { sidebar: 280, panel: 640 },
    ],
    [
      "a stored 900 panel on 1000, modal",
      { storedSidebar: null, storedPanel: 900, windowWidth: 1000, panelDocked: false },
      { sidebar: 280, panel: 300 },
    ],
    [
      "wide stored columns, docked",
      { storedSidebar: 500, storedPanel: 600, windowWidth: 1440, panelDocked: true },
      { sidebar: 420, panel: 600 },
    ],
  ])("starts with %s", (_name, input, expected) => {
    expect(initialFrameWidths({ ...input, fixedSidebarWidth: null })).toEqual(expected);
  });
});
