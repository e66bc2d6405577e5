// What the insights pages keep about a project, read for retrieval: saved
// recommendations, progress notes per artifact, tracked trend keywords and the
// last trend query (browser local storage, one object keyed by project id),
// the news feed settings of the project metadata and the last generation
// runs. Damaged or partial values read as nothing.
import {
  isPlainObject,
  readStoredJson,
  readStoredRecommendations,
  storageKeys,
  type InsightRecommendation,
  type JsonObject,
} from "../../../data";

export interface ProgressNote {
  taskSummary: string;
  howItRelates: string;
  whyImportant: string;
  risks: string;
  waysToAccomplish: string;
}

export type ProgressRecord =
  { kind: "single"; note: ProgressNote } | { kind: "perRisk" | "perTask"; notes: Record<string, ProgressNote> };

export interface TrendQuery {
  keyword: string;
  requestedAt: string;
  timeframeAmount: number;
  timeframeUnit: string;
  geo: string;
}

export interface InsightData {
  recommendations: InsightRecommendation[];
  recommendationsGeneratedAt: string | null;
  progressNotes: Record<string, ProgressRecord>;
  keywords: string[];
  lastQuery: TrendQuery | null;
  feeds: { title: string; url: string }[];
  savedKeywords: string[];
  activeFilters: string[];
  analysisRunAt: string | null;
  progressRunAt: string | null;
}

function projectEntry(key: string, projectId: string): unknown {
  const parsed = readStoredJson(key);
  return isPlainObject(parsed) ? (parsed[projectId] ?? null) : null;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const texts = (value: unknown) =>
  Array.isArray(value) ? (value.filter((item) => typeof item === "string" && item.trim() !== "") as string[]) : [];
const noteFields = ["taskSummary", "howItRelates", "whyImportant", "risks", "waysToAccomplish"] as const;

function readNote(value: unknown): ProgressNote | null {
  if (!isPlainObject(value) || !noteFields.every((field) => typeof value[field] === "string")) return null;
  return Object.fromEntries(noteFields.map((field) => [field, value[field]])) as unknown as ProgressNote;
}

function readProgressNotes(projectId: string): Record<string, ProgressRecord> {
  const entry = projectEntry(storageKeys.progressNotes, projectId);
  if (!isPlainObject(entry)) return {};
  const notes: Record<string, ProgressRecord> = {};
  for (const [artifactId, record] of Object.entries(entry)) {
    if (!isPlainObject(record)) continue;
    if (record.kind === "single") {
      const note = readNote(record.note);
      if (note) notes[artifactId] = { kind: "single", note };
    } else if ((record.kind === "perRisk" || record.kind === "perTask") && isPlainObject(record.notes)) {
      const kept = Object.entries(record.notes).flatMap(([key, value]) => {
        const note = readNote(value);
        return note ? [[key, note] as const] : [];
      });
      if (kept.length) notes[artifactId] = { kind: record.kind, notes: Object.fromEntries(kept) };
    }
  }
  return notes;
}

function readKeywords(projectId: string): string[] {
  const entry = projectEntry(storageKeys.trendsKeywordBank, projectId);
  const seen = new Set<string>();
  return (Array.isArray(entry) ? entry : []).flatMap((item) => {
    const keyword = text(isPlainObject(item) ? item.keyword : "")
      .replace(/\s+/g, " ")
      .trim();
    if (!keyword || seen.has(keyword.toLowerCase())) return [];
    seen.add(keyword.toLowerCase());
    return [keyword];
  });
}

function readLastQuery(projectId: string): TrendQuery | null {
  const entry = projectEntry(storageKeys.trendsLastQuery, projectId);
  if (!isPlainObject(entry)) return null;
  const keyword = text(entry.keyword).replace(/\s+/g, " ").trim();
  if (!keyword || Number.isNaN(Date.parse(text(entry.requestedAt)))) return null;
  const amount =
    typeof entry.timeframeAmount === "number" && entry.timeframeAmount >= 1 && entry.timeframeAmount <= 999
      ? Math.round(entry.timeframeAmount)
      : 1;
  const unit = ["weeks", "months", "years"].includes(text(entry.timeframeUnit)) ? text(entry.timeframeUnit) : "months";
  return {
    keyword,
    requestedAt: text(entry.requestedAt),
    timeframeAmount: amount,
    timeframeUnit: unit,
    geo: text(entry.geo) === "US" ? "US" : "",
  };
}

function lastRun(key: string, projectId: string): string | null {
  const entry = projectEntry(key, projectId);
  return isPlainObject(entry) && text(entry.lastGeneratedAt) ? text(entry.lastGeneratedAt) : null;
}

export function readInsightData(projectId: string, metadata: JsonObject): InsightData {
  const stored = readStoredRecommendations(projectId);
  const newsFeed = isPlainObject(metadata.newsFeed) ? metadata.newsFeed : {};
  const feeds = (Array.isArray(newsFeed.feeds) ? newsFeed.feeds : []).flatMap((feed) =>
    isPlainObject(feed) && (text(feed.url) || text(feed.title))
      ? [{ title: text(feed.title), url: text(feed.url) }]
      : [],
  );
  return {
    recommendations: stored?.items ?? [],
    recommendationsGeneratedAt: stored?.lastGeneratedAt ?? stored?.generatedAt ?? null,
    progressNotes: readProgressNotes(projectId),
    keywords: readKeywords(projectId),
    lastQuery: readLastQuery(projectId),
    feeds,
    savedKeywords: texts(newsFeed.savedKeywords),
    activeFilters: texts(newsFeed.selectedKeywordFilters),
    analysisRunAt: lastRun(storageKeys.analysisGeneration, projectId),
    progressRunAt: lastRun(storageKeys.progressGeneration, projectId),
  };
}
