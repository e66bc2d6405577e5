// What the Trends tab keeps per project in the web view's local storage: the
// keyword bank, the last query, the keyword field's draft and the snapshots of
// the answers, the latest one and one per keyword. Each key holds one object
// keyed by project id; every read normalises field by field, so a damaged or
// older value reads as what can be saved of it, and write failures are ignored.
import { isPlainObject } from "../api/conventions";
import { dispatchWindowEvent, readStoredJson, writeStoredJson } from "../local-store/local-store";
import { storageKeys } from "../local-store/storage-keys";

export const trendsKeywordBankKey = storageKeys.trendsKeywordBank;
export const trendsLastQueryKey = storageKeys.trendsLastQuery;
export const trendsDraftKeywordKey = storageKeys.trendsDraftKeyword;
export const trendsLastSnapshotKey = storageKeys.trendsLastSnapshot;
export const trendsStorageChangedEvent = "tavorin:insights-trends-storage-changed";

export type TrendsTimeframeUnit = "weeks" | "months" | "years";

export interface TrendKeyword {
  keyword: string;
  addedAt: string;
}

// Type aliases, not interfaces, so a snapshot fits the app store's open record.
export type TrendsLastQuery = {
  geo: string;
  keyword: string;
  requestedAt: string;
  timeframeAmount: number;
  timeframeUnit: TrendsTimeframeUnit;
};

export type GoogleTrendsResult = {
  dates: string[];
  values: Record<string, number[]>;
  relatedQueries: Record<string, Array<{ query: string; value: number }>>;
  relatedTopics: Record<string, Array<{ topic: string; value: number }>>;
};

export type TrendsSnapshot = TrendsLastQuery & { data: GoogleTrendsResult };

export const collapseTrendKeyword = (value: string) => value.trim().replace(/\s+/g, " ");
export const normalizeTrendKeyword = (value: string) => collapseTrendKeyword(value).toLowerCase();

function readAll(key: string): Record<string, unknown> {
  const parsed = readStoredJson(key);
  return isPlainObject(parsed) ? parsed : {};
}

function writeProject(key: string, projectId: string, value: unknown): void {
  if (writeStoredJson(key, { ...readAll(key), [projectId]: value }))
    dispatchWindowEvent(trendsStorageChangedEvent, { projectId, key });
}

// Plain texts (the older form) and objects with a text keyword; a missing or
// unreadable time becomes now minus a second per position, duplicates in any
// letter case keep the first.
export function normalizeKeywordBank(value: unknown, now = Date.now()): TrendKeyword[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const bank: TrendKeyword[] = [];
  value.forEach((entry: unknown, position) => {
    const raw =
      typeof entry === "string"
        ? entry
        : isPlainObject(entry) && typeof entry.keyword === "string"
          ? entry.keyword
          : null;
    if (raw === null) return;
    const keyword = collapseTrendKeyword(raw);
    if (keyword === "" || seen.has(keyword.toLowerCase())) return;
    seen.add(keyword.toLowerCase());
    const stored = isPlainObject(entry) && typeof entry.addedAt === "string" ? Date.parse(entry.addedAt) : Number.NaN;
    bank.push({ keyword, addedAt: new Date(Number.isNaN(stored) ? now - position * 1000 : stored).toISOString() });
  });
  return bank;
}

export const readKeywordBank = (projectId: string) => normalizeKeywordBank(readAll(trendsKeywordBankKey)[projectId]);
export const writeKeywordBank = (projectId: string, bank: readonly TrendKeyword[]) =>
  writeProject(trendsKeywordBankKey, projectId, normalizeKeywordBank(bank));

export function normalizeTimeframeAmount(value: unknown): number {
  const number =
    typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : Number.NaN;
  return Number.isFinite(number) ? Math.min(999, Math.max(1, Math.round(number))) : 1;
}

const units: readonly TrendsTimeframeUnit[] = ["weeks", "months", "years"];
const unitOf = (value: unknown): TrendsTimeframeUnit =>
  units.includes(value as TrendsTimeframeUnit) ? (value as TrendsTimeframeUnit) : "months";

export function normalizeLastQuery(value: unknown): TrendsLastQuery | null {
  if (!isPlainObject(value) || typeof value.keyword !== "string" || typeof value.requestedAt !== "string") return null;
  if (Number.isNaN(Date.parse(value.requestedAt))) return null;
  const keyword = collapseTrendKeyword(value.keyword);
  if (keyword === "") return null;
  return {
    geo: value.geo === "US" ? "US" : "",
    keyword,
    requestedAt: value.requestedAt,
    timeframeAmount: normalizeTimeframeAmount(value.timeframeAmount),
    timeframeUnit: unitOf(value.timeframeUnit),
  };
}

export const readLastQuery = (projectId: string) => normalizeLastQuery(readAll(trendsLastQueryKey)[projectId]);
export const writeLastQuery = (projectId: string, query: TrendsLastQuery) =>
  writeProject(trendsLastQueryKey, projectId, query);

export function readDraftKeyword(projectId: string): string | null {
  const draft = readAll(trendsDraftKeywordKey)[projectId];
  return typeof draft === "string" ? draft : null;
}
export const writeDraftKeyword = (projectId: string, text: string) =>
  writeProject(trendsDraftKeywordKey, projectId, text);

const interest = (value: unknown): number | null => {
  const number =
    typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : Number.NaN;
  return Number.isFinite(number) ? Math.min(100, Math.max(0, Math.round(number))) : null;
};

function relatedOf<K extends "query" | "topic">(
  value: unknown,
  field: K,
): Record<string, Array<Record<K, string> & { value: number }>> {
  if (!isPlainObject(value)) return {};
  const related: Record<string, Array<Record<K, string> & { value: number }>> = {};
  for (const [key, list] of Object.entries(value)) {
    if (!Array.isArray(list)) continue;
    related[key] = list.flatMap((entry: unknown) => {
      if (
        !isPlainObject(entry) ||
        typeof entry[field] !== "string" ||
        typeof entry.value !== "number" ||
        !Number.isFinite(entry.value)
      )
        return [];
      return [{ [field]: entry[field], value: Math.round(entry.value) } as Record<K, string> & { value: number }];
    });
  }
  return related;
}

// The answer as drawn: text dates, values in 0-100 (numeric texts read as
// numbers); null without dates or without any series.
export function normalizeTrendsResult(value: unknown): GoogleTrendsResult | null {
  if (!isPlainObject(value) || !Array.isArray(value.dates) || !isPlainObject(value.values)) return null;
  const dates = value.dates.filter((date): date is string => typeof date === "string");
  const values: Record<string, number[]> = {};
  for (const [key, list] of Object.entries(value.values)) {
    if (Array.isArray(list)) values[key] = list.map(interest).filter((entry): entry is number => entry !== null);
  }
  if (dates.length === 0 || Object.keys(values).length === 0) return null;
  return {
    dates,
    values,
    relatedQueries: relatedOf(value.relatedQueries, "query"),
    relatedTopics: relatedOf(value.relatedTopics, "topic"),
  };
}

export function normalizeSnapshot(value: unknown): TrendsSnapshot | null {
  const query = normalizeLastQuery(value);
  const data = isPlainObject(value) ? normalizeTrendsResult(value.data) : null;
  return query && data ? { ...query, data } : null;
}

interface SnapshotEntry {
  latest: TrendsSnapshot | null;
  byKeyword: Record<string, TrendsSnapshot>;
}

function snapshotEntry(value: unknown): SnapshotEntry {
  const direct = normalizeSnapshot(value);
  if (direct) return { latest: direct, byKeyword: { [normalizeTrendKeyword(direct.keyword)]: direct } };
  if (!isPlainObject(value)) return { latest: null, byKeyword: {} };
  const byKeyword: Record<string, TrendsSnapshot> = {};
  if (isPlainObject(value.byKeyword)) {
    for (const entry of Object.values(value.byKeyword)) {
      const snapshot = normalizeSnapshot(entry);
      if (snapshot) byKeyword[normalizeTrendKeyword(snapshot.keyword)] = snapshot;
    }
  }
  let latest = normalizeSnapshot(value.latest);
  if (latest) byKeyword[normalizeTrendKeyword(latest.keyword)] = latest;
  else latest = newestFirst(Object.values(byKeyword))[0] ?? null;
  return { latest, byKeyword };
}

const newestFirst = (snapshots: TrendsSnapshot[]) =>
  [...snapshots].sort((a, b) => Date.parse(b.requestedAt) - Date.parse(a.requestedAt));

const entryOf = (projectId: string) => snapshotEntry(readAll(trendsLastSnapshotKey)[projectId]);
export const readLatestSnapshot = (projectId: string) => entryOf(projectId).latest;
export const readKeywordSnapshot = (projectId: string, keyword: string) =>
  entryOf(projectId).byKeyword[normalizeTrendKeyword(keyword)] ?? null;
export const listSnapshots = (projectId: string) => newestFirst(Object.values(entryOf(projectId).byKeyword));

export function writeSnapshot(projectId: string, snapshot: TrendsSnapshot): void {
  const entry = entryOf(projectId);
  writeProject(trendsLastSnapshotKey, projectId, {
    latest: snapshot,
    byKeyword: { ...entry.byKeyword, [normalizeTrendKeyword(snapshot.keyword)]: snapshot },
  });
}

const localDate = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;

// "start today" as local dates; months and years keep the day of the month
// and a day the target month lacks rolls over into the next.
export function buildTrendsTimeframe(amount: number, unit: TrendsTimeframeUnit, now = new Date()): string {
  const count = Math.max(1, Math.round(amount));
  const start = new Date(now.getTime());
  if (unit === "weeks") start.setDate(start.getDate() - 7 * count);
  else if (unit === "years") start.setFullYear(start.getFullYear() - count);
  else start.setMonth(start.getMonth() - count);
  return `${localDate(start)} ${localDate(now)}`;
}

export interface TrendSeries {
  key: string;
  values: number[];
  dates: string[];
  peakInfo: { value: number; date: string } | null;
  timeframeSummary: string | null;
}

// The series of the snapshot's keyword (its key compared normalised), else the first.
export function trendSeries(snapshot: TrendsSnapshot): TrendSeries {
  const keys = Object.keys(snapshot.data.values);
  const wanted = normalizeTrendKeyword(snapshot.keyword);
  const key = keys.find((entry) => normalizeTrendKeyword(entry) === wanted) ?? keys[0] ?? snapshot.keyword;
  const values = snapshot.data.values[key] ?? [];
  const { dates } = snapshot.data;
  let peak = -1;
  values.forEach((value, index) => {
    if (peak < 0 || value > (values[peak] ?? 0)) peak = index;
  });
  const first = dates[0];
  const last = dates[dates.length - 1];
  return {
    key,
    values,
    dates,
    peakInfo: peak >= 0 ? { value: values[peak] ?? 0, date: dates[peak] ?? "" } : null,
    timeframeSummary: first && last ? `${first} to ${last}` : null,
  };
}
