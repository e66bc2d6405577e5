// Normalisation of the waypoint data kept in the navigation pane settings: pins,
// folders, the layout tree and news bookmarks, with their limits. A layout entry
// may only name a kept pin or folder, the tree is at most five levels deep, and
// folder parents always follow from the tree.
import { isPlainObject } from "../api/conventions";
import type { NewsBookmark, WaypointFolder, WaypointLayoutEntry, WaypointPin } from "../types/settings";
import { defaultProjectColorId, defaultProjectIconId, projectColorIds, projectIconIds } from "./appearance-catalogue";
import { optionalText, optionalTrimmed, trimmedText, withoutUndefined } from "./normalize";

export const waypointLimits = { pins: 100, folders: 50, bookmarks: 250, depth: 5 } as const;

const pinIdField = {
  "project-section": "section",
  "planning-framework": "frameworkId",
  "knowledge-document": "documentId",
  "knowledge-note": "noteId",
  "knowledge-meeting-notes": "sessionId",
  artifact: "artifactId",
  "insight-panel": "insightPanel",
  "news-article": "articleId",
} as const;

const pinIdChoices: Partial<Record<WaypointPin["kind"], readonly string[]>> = {
  "project-section": ["planning", "knowledge", "actions", "insights"],
  "insight-panel": ["progress", "news-feed", "trends", "recommendations"],
};

export function waypointPinKey(pin: WaypointPin): string {
  const id = (pin as unknown as Record<string, string>)[pinIdField[pin.kind]];
  return `${pin.kind}:${pin.projectId}:${id}`;
}

export function newsBookmarkKey(bookmark: Pick<NewsBookmark, "projectId" | "articleId">): string {
  return `news-article:${bookmark.projectId}:${bookmark.articleId}`;
}

function normalizePin(value: unknown): WaypointPin | null {
  if (!isPlainObject(value) || typeof value.kind !== "string" || !(value.kind in pinIdField)) return null;
  const kind = value.kind as WaypointPin["kind"];
  const idField = pinIdField[kind];
  const projectId = trimmedText(value.projectId);
  const id = trimmedText(value[idField]);
  const choices = pinIdChoices[kind];
  if (!projectId || !id || (choices && !choices.includes(id))) return null;
  const pin: Record<string, unknown> = { kind, projectId, [idField]: id, label: optionalText(value.label) };
  if (kind === "news-article") {
    pin.url = trimmedText(value.url);
    if (!pin.url) return null;
    pin.title = optionalText(value.title);
    pin.feedTitle = optionalText(value.feedTitle);
    pin.publishedAt = optionalTrimmed(value.publishedAt);
  }
  return withoutUndefined(pin) as unknown as WaypointPin;
}

function normalizeFolder(value: unknown): WaypointFolder | null {
  if (!isPlainObject(value)) return null;
  const id = trimmedText(value.id);
  if (!id) return null;
  const pick = (given: unknown, ids: readonly string[], absent: string, unknown: string) =>
    given === undefined || given === null ? absent : typeof given === "string" && ids.includes(given) ? given : unknown;
  return {
    id,
    name: optionalText(value.name) ?? "New folder",
    icon: pick(value.icon, projectIconIds, "folder", defaultProjectIconId),
    color: pick(value.color, projectColorIds, "slate", defaultProjectColorId),
    parentId: optionalTrimmed(value.parentId) ?? null,
  };
}

function normalizeBookmark(value: unknown): NewsBookmark | null {
  if (!isPlainObject(value)) return null;
  const projectId = trimmedText(value.projectId);
  const articleId = trimmedText(value.articleId);
  const url = trimmedText(value.url);
  if (!projectId || !articleId || !url) return null;
  return withoutUndefined({
    projectId,
    articleId,
    url,
    title: optionalText(value.title),
    feedTitle: optionalText(value.feedTitle),
    label: optionalText(value.label),
    publishedAt: optionalTrimmed(value.publishedAt),
    savedAt: optionalTrimmed(value.savedAt),
  });
}

// Valid entries, the first of each key, at most `limit`.
function distinct<T>(
  value: unknown,
  normalize: (item: unknown) => T | null,
  keyOf: (item: T) => string,
  limit: number,
) {
  const kept = new Map<string, T>();
  if (!Array.isArray(value)) return [];
  for (const item of value) {
    if (kept.size >= limit) break;
    const entry = normalize(item);
    if (entry && !kept.has(keyOf(entry))) kept.set(keyOf(entry), entry);
  }
  return [...kept.values()];
}

export const normalizeWaypointPins = (value: unknown) =>
  distinct(value, normalizePin, waypointPinKey, waypointLimits.pins);
export const normalizeNewsBookmarks = (value: unknown) =>
  distinct(value, normalizeBookmark, newsBookmarkKey, waypointLimits.bookmarks);
const normalizeFolders = (value: unknown) =>
  distinct(value, normalizeFolder, (folder) => folder.id, waypointLimits.folders);

function entryIdentity(entry: WaypointLayoutEntry): string {
  if (entry.type === "project") return `project:${entry.projectId}`;
  return entry.type === "pin" ? `pin:${entry.pinKey}` : `folder:${entry.folderId}`;
}

function normalizeEntries(value: unknown, depth: number, pinKeys: Set<string>, folderIds: Set<string>) {
  const entries: WaypointLayoutEntry[] = [];
  if (!Array.isArray(value) || depth > waypointLimits.depth) return entries;
  const seen = new Set<string>();
  for (const item of value) {
    if (!isPlainObject(item)) continue;
    let entry: WaypointLayoutEntry | null = null;
    if (item.type === "project" && trimmedText(item.projectId)) {
      entry = { type: "project", projectId: trimmedText(item.projectId) };
    } else if (item.type === "pin" && typeof item.pinKey === "string" && pinKeys.has(item.pinKey)) {
      entry = { type: "pin", pinKey: item.pinKey };
    } else if (item.type === "folder" && typeof item.folderId === "string" && folderIds.has(item.folderId)) {
      entry = {
        type: "folder",
        folderId: item.folderId,
        children: normalizeEntries(item.children, depth + 1, pinKeys, folderIds),
      };
    }
    if (entry && !seen.has(entryIdentity(entry))) {
      seen.add(entryIdentity(entry));
      entries.push(entry);
    }
  }
  return entries;
}

// Each folder's parent is the folder that holds it in the tree (the first place
// it appears), or null at the top level.
export function folderParents(layout: readonly WaypointLayoutEntry[]): Map<string, string | null> {
  const parents = new Map<string, string | null>();
  const walk = (entries: readonly WaypointLayoutEntry[], parent: string | null) => {
    for (const entry of entries) {
      if (entry.type !== "folder") continue;
      if (!parents.has(entry.folderId)) parents.set(entry.folderId, parent);
      walk(entry.children, entry.folderId);
    }
  };
  walk(layout, null);
  return parents;
}

export interface NormalizedWaypoints {
  waypointPins: WaypointPin[];
  waypointFolders: WaypointFolder[];
  waypointLayout: WaypointLayoutEntry[];
  waypointExpandedFolderIds: string[];
}

export function normalizeWaypoints(source: Record<string, unknown>): NormalizedWaypoints {
  const waypointPins = normalizeWaypointPins(source.waypointPins);
  const folders = normalizeFolders(source.waypointFolders);
  const pinKeys = new Set(waypointPins.map(waypointPinKey));
  const folderIds = new Set(folders.map((folder) => folder.id));
  const waypointLayout = normalizeEntries(source.waypointLayout, 1, pinKeys, folderIds);
  let parents = folderParents(waypointLayout);
  for (const folder of folders) {
    if (!parents.has(folder.id)) waypointLayout.push({ type: "folder", folderId: folder.id, children: [] });
  }
  parents = folderParents(waypointLayout);
  const waypointFolders = folders.map((folder) => ({ ...folder, parentId: parents.get(folder.id) ?? null }));
  const expanded = Array.isArray(source.waypointExpandedFolderIds) ? source.waypointExpandedFolderIds : [];
  const waypointExpandedFolderIds = [
    ...new Set(expanded.map((id) => trimmedText(id)).filter((id) => folderIds.has(id))),
  ];
  return { waypointPins, waypointFolders, waypointLayout, waypointExpandedFolderIds };
}

// Drops a deleted project's pins and project entries, and every pin entry whose
// pin is gone, wherever they sit in the tree.
export function removeProjectWaypoints(
  settings: Pick<NormalizedWaypoints, "waypointPins" | "waypointLayout">,
  projectId: string,
): Pick<NormalizedWaypoints, "waypointPins" | "waypointLayout"> {
  const waypointPins = settings.waypointPins.filter((pin) => pin.projectId !== projectId);
  const pinKeys = new Set(waypointPins.map(waypointPinKey));
  const prune = (entries: readonly WaypointLayoutEntry[]): WaypointLayoutEntry[] =>
    entries.flatMap((entry): WaypointLayoutEntry[] => {
      if (entry.type === "project") return entry.projectId === projectId ? [] : [entry];
      if (entry.type === "pin") return pinKeys.has(entry.pinKey) ? [entry] : [];
      return [{ ...entry, children: prune(entry.children) }];
    });
  return { waypointPins, waypointLayout: prune(settings.waypointLayout) };
}
