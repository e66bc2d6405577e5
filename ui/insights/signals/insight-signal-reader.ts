// What the built insight panels tell the notifications about a project: a
// News Feed with saved feeds that was not looked at within its revisit window,
// and a Trends view with banked keywords that is due again.
import { readKeywordBank, type InsightsSettings, type Project } from "../../data";
import { readFeeds } from "../../workspace/insights/news-feed-metadata";
import { isNewsFeedDue, isTrendsDue, newsFeedLastVisitedAt } from "../../workspace/insights/review-states";

export interface PanelSignals {
  newsFeedNeedsAttention: boolean;
  newsFeedLastVisitedAt: string | null;
  trendsUnreadCount: number;
}

export function panelSignals(
  project: Pick<Project, "id" | "metadata"> | undefined,
  projectId: string,
  settings: InsightsSettings,
  now = Date.now(),
): PanelSignals {
  const hasFeeds = readFeeds(project).length > 0;
  return {
    newsFeedNeedsAttention: hasFeeds && isNewsFeedDue(projectId, settings, now),
    newsFeedLastVisitedAt: newsFeedLastVisitedAt(projectId),
    trendsUnreadCount: readKeywordBank(projectId).length > 0 && isTrendsDue(projectId, settings, now) ? 1 : 0,
  };
}
