// Reads of what the insights pages keep per project in browser local storage:
// the saved AI recommendations ("tavorin-insights-recommendations-ai") and the
// progress notes ("tavorin-insights-progress-notes"), each one object keyed
// by project id. Damaged values read as nothing; entries missing a field the
// readers need are skipped.
import { isPlainObject } from "../api/conventions";
import { readStoredJson } from "../local-store/local-store";
import { storageKeys } from "../local-store/storage-keys";

export const recommendationsStorageKey = storageKeys.aiRecommendations;
export const progressNotesStorageKey = storageKeys.progressNotes;

export interface InsightRecommendation {
  category: string;
  title: string;
  detail: string;
  relatedInsightPanel: string;
}

export interface StoredRecommendations {
  items: InsightRecommendation[];
  generatedAt: string | null;
  lastGeneratedAt: string | null;
}

const noteFields = ["taskSummary", "howItRelates", "whyImportant", "risks", "waysToAccomplish"] as const;

function projectEntry(key: string, projectId: string): unknown {
  const parsed = readStoredJson(key);
  return isPlainObject(parsed) ? (parsed[projectId] ?? null) : null;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const timeText = (value: unknown) => (typeof value === "string" && !Number.isNaN(Date.parse(value)) ? value : null);

export function readStoredRecommendations(projectId: string): StoredRecommendations | null {
  const entry = projectEntry(recommendationsStorageKey, projectId);
  if (!isPlainObject(entry)) return null;
  const items = (Array.isArray(entry.items) ? entry.items : []).flatMap((item) => {
    if (!isPlainObject(item) || !text(item.category) || !text(item.title) || !text(item.detail)) return [];
    return [
      {
        category: text(item.category),
        title: text(item.title),
        detail: text(item.detail),
        relatedInsightPanel: text(item.relatedInsightPanel),
      },
    ];
  });
  return { items, generatedAt: timeText(entry.generatedAt), lastGeneratedAt: timeText(entry.lastGeneratedAt) };
}

const isNote = (value: unknown) =>
  isPlainObject(value) && noteFields.every((field) => typeof value[field] === "string");

// Whether any artifact of the project carries a complete progress note.
export function hasStoredProgressNotes(projectId: string): boolean {
  const entry = projectEntry(progressNotesStorageKey, projectId);
  if (!isPlainObject(entry)) return false;
  return Object.values(entry).some((record) => {
    if (!isPlainObject(record)) return false;
    if (record.kind === "single") return isNote(record.note);
    if (record.kind === "perRisk" || record.kind === "perTask")
      return isPlainObject(record.notes) && Object.values(record.notes).some(isNote);
    return false;
  });
}

// Whether the stored recommendations were generated on the local day of `now`.
export function recommendationsFromToday(stored: StoredRecommendations | null, now = new Date()): boolean {
  const generated = stored?.lastGeneratedAt ?? stored?.generatedAt;
  if (!generated) return false;
  return new Date(generated).toDateString() === now.toDateString();
}
