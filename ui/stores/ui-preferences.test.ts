// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  readContextPanelBehavior,
  readDefaultTheme,
  readStoredWidth,
  uiPreferenceKeys,
  writePreference,
  writeStoredWidth,
} from "./ui-preferences";

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe("window preferences in local storage", () => {
  it("keeps every key under the product's prefix", () => {
    for (const key of Object.values(uiPreferenceKeys)) expect(key).toMatch(/^tavorin-/);
  });

  it.each([
    ["light", "light"],
    ["system", "system"],
    ["blue", null],
    ["", null],
  ])("reads the stored theme %j as %j", (stored, theme) => {
    localStorage.setItem(uiPreferenceKeys.defaultTheme, stored);
    expect(readDefaultTheme()).toBe(theme);
  });

  it.each([
    [null, "modal"],
    ["window", "window"],
    ["modal", "modal"],
    ["docked", "modal"],
  ])("reads the panel behaviour %j as %j", (stored, behavior) => {
    if (stored !== null) localStorage.setItem(uiPreferenceKeys.contextPanelBehavior, stored);
    expect(readContextPanelBehavior()).toBe(behavior);
  });

  it.each([
    ["420", 420],
    ["300px", 300],
    ["wide", null],
    [null, null],
  ])("reads the stored width %j as %j", (stored, width) => {
    if (stored !== null) localStorage.setItem(uiPreferenceKeys.rightPanelWidth, stored);
    expect(readStoredWidth(uiPreferenceKeys.rightPanelWidth)).toBe(width);
  });

  it("writes widths as whole pixels", () => {
    writeStoredWidth(uiPreferenceKeys.expandedSidebarWidth, 301.6);
    expect(localStorage.getItem(uiPreferenceKeys.expandedSidebarWidth)).toBe("302");
  });

  it("falls back to the defaults when the storage throws, and ignores failed writes", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    expect(readDefaultTheme()).toBeNull();
    expect(readContextPanelBehavior()).toBe("modal");
    expect(readStoredWidth(uiPreferenceKeys.rightPanelWidth)).toBeNull();
    expect(() => writePreference(uiPreferenceKeys.defaultTheme, "dark")).not.toThrow();
  });
});
