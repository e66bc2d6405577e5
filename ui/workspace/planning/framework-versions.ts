// Saved versions of a framework's texts, kept in browser storage: per kind one
// object from framework id to its history {activeVersionId, versions}, and per
// kind one autosave switch. Every write reads the whole store, changes one
// framework and writes the whole object back, then fires the kind's event so
// every open page re-reads. Stored data is read defensively: a damaged store
// reads as empty, a damaged version is skipped.
import {
  createId,
  dispatchWindowEvent,
  isPlainObject,
  nowIso,
  readStoredJson,
  readStoredText,
  writeStoredText,
  storageKeys,
} from "../../data";
import type {
  FrameworkKind,
  FrameworkVersion,
  FrameworkVersionHistory,
  FrameworkVersionSource,
} from "./planning-types";

export const frameworkKinds: readonly FrameworkKind[] = ["scqa", "opord", "swot"];
export const versionsStorageKey = (kind: FrameworkKind) => storageKeys.frameworkVersions(kind);
export const autosaveStorageKey = (kind: FrameworkKind) => storageKeys.frameworkAutosave(kind);
export const versionsChangedEvent = (kind: FrameworkKind) => `tavorin:${kind}-versions-changed`;
export const autosaveChangedEvent = (kind: FrameworkKind) => `tavorin:${kind}-autosave-changed`;

const templateKinds: Record<string, FrameworkKind> = {
  "template-scqa": "scqa",
  "template-opord": "opord",
  "template-swot": "swot",
};

// The kind of a built-in template; other templates keep no versions.
export function frameworkKindOf(templateId: string): FrameworkKind | null {
  return templateKinds[templateId] ?? null;
}

const sources: readonly FrameworkVersionSource[] = ["generate", "revise", "manual"];
const emptyHistory = (): FrameworkVersionHistory => ({ activeVersionId: null, versions: [] });

function readVersion(value: unknown): FrameworkVersion | null {
  if (!isPlainObject(value) || !isPlainObject(value.draftsByKey)) return null;
  const { id, label, createdAt, updatedAt, source } = value;
  if (
    typeof id !== "string" ||
    typeof label !== "string" ||
    typeof createdAt !== "string" ||
    typeof updatedAt !== "string"
  ) {
    return null;
  }
  const draftsByKey: Record<string, string> = {};
  for (const [key, text] of Object.entries(value.draftsByKey)) if (typeof text === "string") draftsByKey[key] = text;
  const known = sources.find((candidate) => candidate === source);
  return { id, label, source: known ?? "manual", createdAt, updatedAt, draftsByKey };
}

// Versions in stored order; the active id falls back to the first one stored.
function readHistory(value: unknown): FrameworkVersionHistory {
  if (!isPlainObject(value)) return emptyHistory();
  const stored = Array.isArray(value.versions) ? value.versions : [];
  const versions = stored.map(readVersion).filter((version): version is FrameworkVersion => version !== null);
  const active = value.activeVersionId;
  const activeVersionId =
    typeof active === "string" && versions.some((version) => version.id === active)
      ? active
      : (versions[0]?.id ?? null);
  return { activeVersionId, versions };
}

function readStore(kind: FrameworkKind): Record<string, unknown> {
  const stored = readStoredJson(versionsStorageKey(kind));
  return isPlainObject(stored) ? stored : {};
}

const newestFirst = (versions: FrameworkVersion[]) =>
  [...versions].sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));

export function readVersionHistory(kind: FrameworkKind, instanceId: string): FrameworkVersionHistory {
  const history = readHistory(readStore(kind)[instanceId]);
  return { activeVersionId: history.activeVersionId, versions: newestFirst(history.versions) };
}

function writeStore(kind: FrameworkKind, store: Record<string, unknown>): void {
  writeStoredText(versionsStorageKey(kind), JSON.stringify(store));
  // Fired after a refused write too: pages re-read and show what is stored.
  dispatchWindowEvent(versionsChangedEvent(kind));
}

export function writeVersionHistory(kind: FrameworkKind, instanceId: string, history: FrameworkVersionHistory): void {
  const store = readStore(kind);
  store[instanceId] = { activeVersionId: history.activeVersionId, versions: history.versions };
  writeStore(kind, store);
}

// Removes the histories of the given frameworks from every kind's store.
export function removeVersionHistories(instanceIds: readonly string[]): void {
  if (instanceIds.length === 0) return;
  for (const kind of frameworkKinds) {
    const store = readStore(kind);
    const present = instanceIds.filter((id) => Object.prototype.hasOwnProperty.call(store, id));
    if (present.length === 0) continue;
    for (const id of present) delete store[id];
    writeStore(kind, store);
  }
}

export interface NewFrameworkVersion {
  draftsByKey: Record<string, string>;
  label: string;
  source: FrameworkVersionSource;
  id?: string;
  createdAt?: string;
  updatedAt?: string;
}

// Puts the version first and makes it the active one.
export function addFrameworkVersion(
  kind: FrameworkKind,
  instanceId: string,
  input: NewFrameworkVersion,
): FrameworkVersion {
  const now = nowIso();
  const version: FrameworkVersion = {
    createdAt: input.createdAt ?? now,
    draftsByKey: { ...input.draftsByKey },
    id: input.id ?? createId(`${kind}-version`),
    label: input.label,
    source: input.source,
    updatedAt: input.updatedAt ?? now,
  };
  const { versions } = readVersionHistory(kind, instanceId);
  writeVersionHistory(kind, instanceId, { activeVersionId: version.id, versions: [version, ...versions] });
  return version;
}

export function updateFrameworkVersionDrafts(
  kind: FrameworkKind,
  instanceId: string,
  versionId: string,
  draftsByKey: Record<string, string>,
): void {
  const history = readVersionHistory(kind, instanceId);
  if (!history.versions.some((version) => version.id === versionId)) return;
  const updatedAt = nowIso();
  writeVersionHistory(kind, instanceId, {
    activeVersionId: history.activeVersionId,
    versions: history.versions.map((version) =>
      version.id === versionId ? { ...version, draftsByKey: { ...draftsByKey }, updatedAt } : version,
    ),
  });
}

// An id that names no version activates the newest one.
export function setActiveFrameworkVersion(kind: FrameworkKind, instanceId: string, versionId: string | null): void {
  const history = readVersionHistory(kind, instanceId);
  const named = history.versions.some((version) => version.id === versionId);
  writeVersionHistory(kind, instanceId, {
    activeVersionId: named ? versionId : (history.versions[0]?.id ?? null),
    versions: history.versions,
  });
}

// Deleting the active version activates the newest remaining one.
export function deleteFrameworkVersion(kind: FrameworkKind, instanceId: string, versionId: string): void {
  const history = readVersionHistory(kind, instanceId);
  const versions = history.versions.filter((version) => version.id !== versionId);
  const activeVersionId =
    history.activeVersionId === versionId || history.activeVersionId === null
      ? (versions[0]?.id ?? null)
      : history.activeVersionId;
  writeVersionHistory(kind, instanceId, { activeVersionId, versions });
}

export function readFrameworkAutosave(kind: FrameworkKind): boolean {
  return readStoredText(autosaveStorageKey(kind)) !== "false";
}

export function writeFrameworkAutosave(kind: FrameworkKind, enabled: boolean): void {
  writeStoredText(autosaveStorageKey(kind), enabled ? "true" : "false");
  dispatchWindowEvent(autosaveChangedEvent(kind), { enabled });
}
