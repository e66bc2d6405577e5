// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { normalizeInsightsSettings, writeKeywordBank } from "../../data";
import { markNewsFeedVisited, markTrendsVisited } from "../../workspace/insights/review-states";
import { panelSignals } from "./insight-signal-reader";

const day = 86_400_000;
const withFeeds = {
  id: "p",
  metadata: { newsFeed: { feeds: [{ id: "f", url: "https://a.example/rss", addedAt: "t" }] } },
};
const settings = normalizeInsightsSettings({
  newsFeedRefreshAmount: 2,
  newsFeedRefreshUnit: "days",
  trendsRefreshAmount: 1,
  trendsRefreshUnit: "weeks",
});

describe("the insight panels' signals", () => {
  afterEach(() => localStorage.clear());

  it("asks for a News Feed look only for a project with feeds, and counts a due Trends view with banked keywords once", () => {
    const now = Date.now();
    expect(panelSignals({ id: "p", metadata: {} }, "p", settings, now)).toEqual({
      newsFeedNeedsAttention: false,
      newsFeedLastVisitedAt: null,
      trendsUnreadCount: 0,
    });
    expect(panelSignals(withFeeds, "p", settings, now).newsFeedNeedsAttention).toBe(true);
    const visit = new Date(now - day).toISOString();
    markNewsFeedVisited("p", visit);
    expect(panelSignals(withFeeds, "p", settings, now)).toMatchObject({
      newsFeedNeedsAttention: false,
      newsFeedLastVisitedAt: visit,
    });
    writeKeywordBank("p", [{ keyword: "solar", addedAt: new Date(now).toISOString() }]);
    expect(panelSignals(withFeeds, "p", settings, now).trendsUnreadCount).toBe(1);
    markTrendsVisited("p", new Date(now - 6 * day).toISOString());
    expect(panelSignals(withFeeds, "p", settings, now).trendsUnreadCount).toBe(0);
  });
});
