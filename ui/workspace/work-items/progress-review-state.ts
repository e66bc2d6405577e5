// Which progress notes of a project's artifacts the user has read. The insights
// pages keep the notes in local storage per project and artifact (one note, or
// one per task or risk); each note has a review id built from its artifact, its
// item and a hash of its five texts, so an edited note counts as unread again.
// Seen ids live under "tavorin-insights-progress-review-state" as
// {projectId: {seenIds, updatedAt}}. Unreadable storage reads as empty.
import {
  dispatchWindowEvent,
  isPlainObject,
  nowIso,
  readSharedStoredJson,
  reportAction,
  writeStoredText,
  type ActionRecorder,
  type Task,
  storageKeys,
} from "../../data";
import type { ActionItem } from "./artifacts";
import { listsArtifactExplicitly } from "./work-item-metadata";

export const progressNotesStorageKey = storageKeys.progressNotes;
export const progressReviewStorageKey = storageKeys.progressReview;
export const progressReviewChangedEvent = "tavorin:insights-progress-review-state-changed";
export const progressNotesChangedEvent = "tavorin:insights-progress-notes-storage-changed";

const noteTexts = ["taskSummary", "howItRelates", "whyImportant", "risks", "waysToAccomplish"] as const;
type ProgressNote = Record<(typeof noteTexts)[number], string>;

const isNote = (value: unknown): value is ProgressNote =>
  isPlainObject(value) && noteTexts.every((key) => typeof value[key] === "string");

// Stored notes are parsed once per change of their key and shared, so a
// note's hash is kept with the parsed note; the counts ask for it on every event.
const hashes = new WeakMap<ProgressNote, string>();

// h = h * 31 + code over UTF-16 code units, as an unsigned 32-bit value in base 36.
export function progressNoteHash(note: ProgressNote): string {
  const known = hashes.get(note);
  if (known !== undefined) return known;
  const text = noteTexts.map((key) => note[key]).join("|");
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(index)) >>> 0;
  const written = hash.toString(36);
  hashes.set(note, written);
  return written;
}

function storedNotesOf(projectId: string): Record<string, unknown> {
  const all = readSharedStoredJson(progressNotesStorageKey);
  const project = isPlainObject(all) ? all[projectId] : undefined;
  return isPlainObject(project) ? project : {};
}

export function progressReviewIds(
  projectId: string,
  artifacts: readonly ActionItem[],
  tasks: readonly Task[],
): string[] {
  const notes = storedNotesOf(projectId);
  return artifacts.flatMap((artifact) => {
    const entry = notes[artifact.id];
    if (!isPlainObject(entry)) return [];
    if (entry.kind === "single")
      return isNote(entry.note) ? [`progress:${artifact.id}:single:${progressNoteHash(entry.note)}`] : [];
    if ((entry.kind !== "perTask" && entry.kind !== "perRisk") || !isPlainObject(entry.notes)) return [];
    const perItem = entry.notes;
    const part = entry.kind === "perTask" ? "task" : "risk";
    return tasks
      .filter((task) => listsArtifactExplicitly(task, artifact))
      .flatMap((task) => {
        const note = perItem[task.id];
        return isNote(note) ? [`progress:${artifact.id}:${part}:${task.id}:${progressNoteHash(note)}`] : [];
      });
  });
}

function readReviewState(): Record<string, { seenIds: string[]; updatedAt: string }> {
  const stored = readSharedStoredJson(progressReviewStorageKey);
  if (!isPlainObject(stored)) return {};
  const state: Record<string, { seenIds: string[]; updatedAt: string }> = {};
  for (const [projectId, entry] of Object.entries(stored)) {
    if (!isPlainObject(entry) || !Array.isArray(entry.seenIds)) continue;
    state[projectId] = {
      seenIds: entry.seenIds.filter((id): id is string => typeof id === "string"),
      updatedAt: typeof entry.updatedAt === "string" ? entry.updatedAt : "",
    };
  }
  return state;
}

export const seenProgressReviewIds = (projectId: string): string[] => readReviewState()[projectId]?.seenIds ?? [];

function writeSeen(projectId: string, seenIds: string[]): void {
  const state = readReviewState();
  state[projectId] = { seenIds, updatedAt: nowIso() };
  writeStoredText(progressReviewStorageKey, JSON.stringify(state));
  dispatchWindowEvent(progressReviewChangedEvent, { projectId });
}

export function markProgressNoteSeen(projectId: string, reviewId: string, recorder?: ActionRecorder): void {
  const seen = seenProgressReviewIds(projectId);
  if (!seen.includes(reviewId)) seen.push(reviewId);
  writeSeen(projectId, seen);
  reportAction(
    {
      action: "progress_note_reviewed",
      entityId: reviewId,
      projectId,
      occurredAt: nowIso(),
      metadata: { normalizedContent: reviewId.toLowerCase(), title: "Progress note reviewed" },
    },
    recorder,
  );
}

export function markProgressNoteUnseen(projectId: string, reviewId: string): void {
  writeSeen(
    projectId,
    seenProgressReviewIds(projectId).filter((id) => id !== reviewId),
  );
}

// Several notes at once, in one write (an artifact's read toggle); each note
// newly read is reported as reviewed.
export function markProgressNotesSeen(
  projectId: string,
  reviewIds: readonly string[],
  recorder?: ActionRecorder,
): void {
  const seen = seenProgressReviewIds(projectId);
  const fresh = [...new Set(reviewIds)].filter((id) => !seen.includes(id));
  if (!fresh.length) return;
  writeSeen(projectId, [...seen, ...fresh]);
  for (const reviewId of fresh) {
    reportAction(
      {
        action: "progress_note_reviewed",
        entityId: reviewId,
        projectId,
        occurredAt: nowIso(),
        metadata: { normalizedContent: reviewId.toLowerCase(), title: "Progress note reviewed" },
      },
      recorder,
    );
  }
}

export function markProgressNotesUnseen(projectId: string, reviewIds: readonly string[]): void {
  const dropped = new Set(reviewIds);
  const seen = seenProgressReviewIds(projectId);
  if (seen.some((id) => dropped.has(id)))
    writeSeen(
      projectId,
      seen.filter((id) => !dropped.has(id)),
    );
}

export function unreadProgressNoteCount(
  projectId: string,
  artifacts: readonly ActionItem[],
  tasks: readonly Task[],
): number {
  const seen = new Set(seenProgressReviewIds(projectId));
  return progressReviewIds(projectId, artifacts, tasks).filter((id) => !seen.has(id)).length;
}
