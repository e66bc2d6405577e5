// When the user last looked at a project's News Feed, kept per project in the
// web view's local storage and announced with a window event, and whether a
// look is due again under the revisit window of the insights settings.
import type { InsightsSettings, TimeUnit } from "../../data";
import { dispatchWindowEvent, readStoredJson, writeStoredText } from "../browser-storage";

export const newsFeedReviewKey = "tavorin-insights-news-feed-review-state";
export const newsFeedReviewEvent = "tavorin:insights-news-feed-review-state-changed";

const day = 86_400_000;
const unitDays: Record<string, number> = { days: 1, weeks: 7, months: 30, years: 365 };

export function revisitWindowMs(amount: number, unit: TimeUnit | string, fallbackMs: number): number {
  const days = unitDays[unit];
  if (days === undefined) return fallbackMs;
  return Math.max(1, Math.round(amount)) * days * day;
}

export function revisitWindowText(amount: number, unit: string): string {
  const count = Math.max(1, Math.round(amount));
  return `${count} ${count === 1 ? unit.replace(/s$/, "") : unit}`;
}

const newsFeedWindowMs = (settings: InsightsSettings) =>
  revisitWindowMs(settings.newsFeedRefreshAmount, settings.newsFeedRefreshUnit, 2 * day);

function readAll(): Record<string, unknown> {
  const value = readStoredJson(newsFeedReviewKey);
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function newsFeedLastVisitedAt(projectId: string): string | null {
  const entry = readAll()[projectId];
  const visited = typeof entry === "object" && entry !== null ? (entry as Record<string, unknown>).lastVisitedAt : undefined;
  return typeof visited === "string" ? visited : null;
}

export function markNewsFeedVisited(projectId: string, time = new Date().toISOString()): void {
  writeStoredText(newsFeedReviewKey, JSON.stringify({ ...readAll(), [projectId]: { lastVisitedAt: time, updatedAt: new Date().toISOString() } }));
  dispatchWindowEvent(newsFeedReviewEvent, { projectId });
}

export function isNewsFeedDue(projectId: string, settings: InsightsSettings, now = Date.now()): boolean {
  const visited = newsFeedLastVisitedAt(projectId);
  const time = visited ? Date.parse(visited) : Number.NaN;
  return Number.isNaN(time) || now - time >= newsFeedWindowMs(settings);
}
