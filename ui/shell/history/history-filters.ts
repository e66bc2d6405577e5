// What the history page shows of the catalogue: the filters, the time range,
// the pages and the grouping by local calendar day.
import { localMidnight, dayMs } from "../home/task-buckets";
import type { HistoryEntry } from "../../stores/history-types";

export interface HistoryFilterOptions {
  showMinor: boolean;
  showAccess: boolean;
  importance: string;
  entityType: string;
  category: string;
  projectId: string;
}

export function filterHistoryEntries(entries: readonly HistoryEntry[], options: HistoryFilterOptions): HistoryEntry[] {
  const differs = (chosen: string, value: string | undefined) => chosen !== "all" && value !== chosen;
  return entries.filter((entry) => {
    if (entry.importance === "minor" && !options.showMinor) return false;
    if (entry.category === "access" && !options.showAccess) return false;
    if (differs(options.importance, entry.importance)) return false;
    if (differs(options.entityType, entry.entityType)) return false;
    if (differs(options.category, entry.category)) return false;
    return !differs(options.projectId, entry.projectId);
  });
}

export const historyRanges = ["Today", "Past Week", "Past Month", "Past Year", "All Time"] as const;
export type HistoryRange = (typeof historyRanges)[number];

const rangeDays: Record<Exclude<HistoryRange, "All Time">, number> = {
  Today: 0,
  "Past Week": 6,
  "Past Month": 29,
  "Past Year": 364,
};

// The first moment of a range: local midnight today, less whole local days
// (a date step, so a change of summer time does not shift the midnight).
export function historyRangeStart(range: HistoryRange, now: number = Date.now()): number | null {
  if (range === "All Time") return null;
  const start = new Date(localMidnight(now));
  start.setDate(start.getDate() - rangeDays[range]);
  return start.getTime();
}

export function entriesInRange(
  entries: readonly HistoryEntry[],
  range: HistoryRange,
  now: number = Date.now(),
): HistoryEntry[] {
  const start = historyRangeStart(range, now);
  if (start === null) return [...entries];
  return entries.filter((entry) => {
    const ms = Date.parse(entry.timestamp);
    return Number.isFinite(ms) && ms >= start;
  });
}

export type HistoryPageSize = 10 | 25 | 50 | 100 | 500 | "all";

export interface HistoryPage {
  page: number;
  pageCount: number;
  entries: HistoryEntry[];
}

export function pageOfEntries(
  entries: readonly HistoryEntry[],
  size: HistoryPageSize,
  chosenPage: number,
): HistoryPage {
  if (size === "all") return { page: 1, pageCount: 1, entries: [...entries] };
  const pageCount = Math.max(1, Math.ceil(entries.length / size));
  const page = Math.min(Math.max(1, chosenPage), pageCount);
  return { page, pageCount, entries: entries.slice((page - 1) * size, page * size) };
}

export interface HistoryDayGroup {
  key: string;
  heading: string;
  entries: HistoryEntry[];
}

const longDate = new Intl.DateTimeFormat(undefined, {
  weekday: "long",
  month: "long",
  day: "numeric",
  year: "numeric",
});

export function dayHeading(dayStart: number, now: number = Date.now()): string {
  const today = localMidnight(now);
  if (dayStart === today) return "Today";
  if (dayStart === localMidnight(today - dayMs / 2)) return "Yesterday";
  return longDate.format(dayStart);
}

// Groups in order of appearance; an unparsable time forms its own group.
export function groupEntriesByDay(entries: readonly HistoryEntry[], now: number = Date.now()): HistoryDayGroup[] {
  const groups: HistoryDayGroup[] = [];
  const byKey = new Map<string, HistoryDayGroup>();
  for (const entry of entries) {
    const ms = Date.parse(entry.timestamp);
    const day = Number.isFinite(ms) ? localMidnight(ms) : null;
    const key = day === null ? "unknown" : String(day);
    let group = byKey.get(key);
    if (!group) {
      group = { key, heading: day === null ? "Unknown date" : dayHeading(day, now), entries: [] };
      byKey.set(key, group);
      groups.push(group);
    }
    group.entries.push(entry);
  }
  return groups;
}
