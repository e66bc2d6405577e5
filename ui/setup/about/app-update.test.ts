// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { appToastEvent, resetToastMemory, type AppToast } from "../../components/show-toast";
import {
  notifyAppUpdate,
  progressBarPercent,
  publishedText,
  resetAnnouncedVersion,
  resultOfFailure,
  type AppUpdateCheckResult,
} from "./app-update";

let toasts: AppToast[] = [];
const collect = (event: Event) => toasts.push(...(event as CustomEvent<AppToast[]>).detail);
beforeEach(() => {
  toasts = [];
  resetToastMemory();
  resetAnnouncedVersion();
  window.addEventListener(appToastEvent, collect);
});
afterEach(() => window.removeEventListener(appToastEvent, collect));

const available: AppUpdateCheckResult = {
  status: "update_available",
  currentVersion: "0.9.4",
  latestVersion: "0.9.5",
  message: "Tavorin 0.9.5 is available.",
};

describe("update checks", () => {
  it.each([
    ["TypeError: Failed to fetch", "not_configured", "Update checks are not configured yet."],
    ["Update checks are not configured yet.", "not_configured", "Update checks are not configured yet."],
    ["HTTP 404 from the release host", "not_configured", "Update checks are not configured yet."],
    ["A network error occurred", "not_configured", "Update checks are not configured yet."],
    ["The signature verification failed", "error", "The signature verification failed"],
    ["", "error", "Could not check for updates."],
  ])("reads the failure %j as %s", (message, status, shown) => {
    const result = resultOfFailure(message ? new Error(message) : {});
    expect(result).toEqual({ status, currentVersion: "0.9.4", message: shown });
  });

  it("announces a version found in the background once per run, and again on a manual check", () => {
    notifyAppUpdate(available, "background");
    notifyAppUpdate(available, "background");
    expect(toasts.map((t) => [t.title, t.body, t.tone, t.lifetimeMs])).toEqual([
      ["Update available", "Tavorin 0.9.5 is available.", "warning", 15000],
    ]);
    resetToastMemory();
    notifyAppUpdate(available, "manual");
    expect(toasts).toHaveLength(2);
  });

  it.each([
    ["up_to_date", "Up to date", "success"],
    ["error", "Update check failed", "error"],
    ["not_configured", "Updates not configured", "info"],
  ] as const)("toasts a manual %s result as %s and stays quiet in the background", (status, title, tone) => {
    const result = { status, currentVersion: "0.9.4", message: "Words." };
    notifyAppUpdate(result, "background");
    expect(toasts).toEqual([]);
    notifyAppUpdate(result, "manual");
    expect(toasts.map((t) => [t.title, t.tone])).toEqual([[title, tone]]);
  });

  it.each([
    [{ downloadedBytes: 10, totalBytes: 0 }, null],
    [{ downloadedBytes: 10, totalBytes: null }, null],
    [{ downloadedBytes: 1, totalBytes: 3 }, 33],
    [{ downloadedBytes: 50, totalBytes: 40 }, 100],
  ])("draws the bar for %j at %s", (progress, percent) => {
    expect(progressBarPercent(progress)).toBe(percent);
  });

  it("shows a publication time that does not parse as given", () => {
    expect(publishedText("sometime soon")).toBe("sometime soon");
    expect(publishedText("2026-12-01T10:00:00Z")).not.toBe("2026-12-01T10:00:00Z");
  });
});
