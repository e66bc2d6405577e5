// Where progress notes live: the project's metadata (`insightsProgressNotes`
// and the run record `insightsProgressGeneration`) holds them; a mirror in
// local storage keeps them when a metadata write fails, and its event tells
// the panels and counts that they changed.
import {
  dispatchWindowEvent,
  isPlainObject,
  readSharedStoredJson,
  writeStoredText,
  type JsonObject,
  type Project,
  storageKeys,
} from "../../data";
import { progressNotesChangedEvent, progressNotesStorageKey } from "../work-items/progress-review-state";
import { writeProjectMetadataKeys, type NewsFeedMetadataStore } from "./news-feed-metadata";
import { readGenerationRecord, readProgressEntries, type GenerationRecord, type ProgressEntry } from "./progress-notes";

export const progressGenerationKey = storageKeys.progressGeneration;
export const metadataNotesKey = "insightsProgressNotes";
export const metadataGenerationKey = "insightsProgressGeneration";

function readAll(key: string): Record<string, unknown> {
  const stored = readSharedStoredJson(key);
  return isPlainObject(stored) ? stored : {};
}

export const mirroredProgressNotes = (projectId: string) =>
  readProgressEntries(readAll(progressNotesStorageKey)[projectId]);
export const mirroredProgressGeneration = (projectId: string) =>
  readGenerationRecord(readAll(progressGenerationKey)[projectId]);

export function writeProgressMirror(
  projectId: string,
  notes: Record<string, ProgressEntry>,
  record?: GenerationRecord,
): void {
  writeStoredText(progressNotesStorageKey, JSON.stringify({ ...readAll(progressNotesStorageKey), [projectId]: notes }));
  if (record)
    writeStoredText(progressGenerationKey, JSON.stringify({ ...readAll(progressGenerationKey), [projectId]: record }));
  dispatchWindowEvent(progressNotesChangedEvent, { projectId });
}

export interface ShownProgress {
  notes: Record<string, ProgressEntry>;
  record: GenerationRecord;
  // The metadata holds no notes while the mirror does: write them there once.
  needsMigration: boolean;
}

export function shownProgress(project: Pick<Project, "id" | "metadata">): ShownProgress {
  const stored = readProgressEntries(project.metadata[metadataNotesKey]);
  const mirrored = mirroredProgressNotes(project.id);
  const fromMetadata = Object.keys(stored).length > 0;
  const hasRecord = Object.prototype.hasOwnProperty.call(project.metadata, metadataGenerationKey);
  return {
    notes: fromMetadata ? stored : mirrored,
    record: hasRecord
      ? readGenerationRecord(project.metadata[metadataGenerationKey])
      : mirroredProgressGeneration(project.id),
    needsMigration: !fromMetadata && Object.keys(mirrored).length > 0,
  };
}

export function writeProgressMetadata(
  projectId: string,
  notes: Record<string, ProgressEntry>,
  record: GenerationRecord,
  store?: NewsFeedMetadataStore,
): Promise<Project> {
  return writeProjectMetadataKeys(
    projectId,
    {
      [metadataNotesKey]: notes as unknown as JsonObject,
      [metadataGenerationKey]: record as unknown as JsonObject,
    },
    store,
  );
}

// After a run: the shown notes, overlaid by the mirror, overlaid by the new
// entries; the mirror and run record first, then the metadata.
export async function storeProgressRun(
  projectId: string,
  shown: Record<string, ProgressEntry>,
  fresh: Record<string, ProgressEntry>,
  record: GenerationRecord,
  store?: NewsFeedMetadataStore,
): Promise<Record<string, ProgressEntry>> {
  const merged = { ...shown, ...mirroredProgressNotes(projectId), ...fresh };
  writeProgressMirror(projectId, merged, record);
  await writeProgressMetadata(projectId, merged, record, store);
  return merged;
}
