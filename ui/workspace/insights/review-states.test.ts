// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { normalizeInsightsSettings } from "../../data";
import { isNewsFeedDue, markNewsFeedVisited, newsFeedReviewEvent, newsFeedReviewKey, revisitWindowMs, revisitWindowText } from "./review-states";

const day = 86_400_000;
const hour = 3_600_000;

describe("news feed review state", () => {
  afterEach(() => localStorage.clear());

  it.each([
    [1.4, "days", day], [0, "days", day], [2, "weeks", 14 * day], [1, "months", 30 * day], [1, "years", 365 * day], [3, "hours", 2 * day],
  ])("takes %s %s as its window", (amount, unit, ms) => {
    expect(revisitWindowMs(amount, unit, 2 * day)).toBe(ms);
  });

  it.each([[2, "days", "2 days"], [1, "weeks", "1 week"]])("writes %s %s as %j", (amount, unit, text) => {
    expect(revisitWindowText(amount, unit)).toBe(text);
  });

  it("is due without a visit, after the window, and for an unreadable store; a visit announces itself", () => {
    const settings = normalizeInsightsSettings({ newsFeedRefreshAmount: 1, newsFeedRefreshUnit: "weeks" });
    const now = Date.now();
    expect(isNewsFeedDue("p", settings, now)).toBe(true);
    const events: unknown[] = [];
    window.addEventListener(newsFeedReviewEvent, (event) => events.push((event as CustomEvent).detail));
    markNewsFeedVisited("p", new Date(now - 7 * day + hour).toISOString());
    markNewsFeedVisited("q", new Date(now - 7 * day).toISOString());
    expect(events).toEqual([{ projectId: "p" }, { projectId: "q" }]);
    expect([isNewsFeedDue("p", settings, now), isNewsFeedDue("q", settings, now)]).toEqual([false, true]);
    localStorage.setItem(newsFeedReviewKey, "{not json");
    expect(isNewsFeedDue("p", settings, now)).toBe(true);
  });
});
