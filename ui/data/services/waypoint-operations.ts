// The pure operations on the waypoint tree: pinning and unpinning pages,
// favourite projects, folders and moves. Each takes the current value and
// answers the changed parts; callers save them through the settings service,
// which normalises them again (limits, depth, parents).
import type { NavigationPaneSettings, WaypointFolder, WaypointLayoutEntry, WaypointPin } from "../types/settings";
import { defaultProjectColorId, defaultProjectIconId, projectColorIds, projectIconIds } from "./appearance-catalogue";
import { folderParents, waypointLimits, waypointPinKey } from "./waypoints";

type Layout = WaypointLayoutEntry[];

export const waypointNameLimit = 200;

export function waypointEntryDragId(entry: WaypointLayoutEntry): string {
  if (entry.type === "folder") return `waypoint-folder:${entry.folderId}`;
  return entry.type === "project" ? `waypoint-project:${entry.projectId}` : `waypoint-pin:${entry.pinKey}`;
}

const copy = (layout: readonly WaypointLayoutEntry[]): Layout => structuredClone(layout) as Layout;

function someEntry(layout: readonly WaypointLayoutEntry[], test: (entry: WaypointLayoutEntry) => boolean): boolean {
  return layout.some((entry) => test(entry) || (entry.type === "folder" && someEntry(entry.children, test)));
}

// The layout without the entries `drop` picks, at any depth.
function pruned(layout: readonly WaypointLayoutEntry[], drop: (entry: WaypointLayoutEntry) => boolean): Layout {
  return layout.flatMap((entry): Layout => {
    if (drop(entry)) return [];
    return entry.type === "folder" ? [{ ...entry, children: pruned(entry.children, drop) }] : [entry];
  });
}

export function toggleWaypointPin(
  settings: Pick<NavigationPaneSettings, "waypointPins" | "waypointLayout">,
  pin: WaypointPin,
  on: boolean,
): Pick<NavigationPaneSettings, "waypointPins" | "waypointLayout"> {
  const key = waypointPinKey(pin);
  const isEntry = (entry: WaypointLayoutEntry) => entry.type === "pin" && entry.pinKey === key;
  if (!on) {
    return {
      waypointPins: settings.waypointPins.filter((stored) => waypointPinKey(stored) !== key),
      waypointLayout: pruned(settings.waypointLayout, isEntry),
    };
  }
  const stored = settings.waypointPins.some((existing) => waypointPinKey(existing) === key);
  return {
    waypointPins: stored ? [...settings.waypointPins] : [...settings.waypointPins, pin],
    waypointLayout: someEntry(settings.waypointLayout, isEntry)
      ? copy(settings.waypointLayout)
      : [...copy(settings.waypointLayout), { type: "pin", pinKey: key }],
  };
}

export function toggleProjectWaypoint(
  settings: Pick<NavigationPaneSettings, "waypointLayout">,
  projectId: string,
  on: boolean,
): Pick<NavigationPaneSettings, "waypointLayout"> {
  const isEntry = (entry: WaypointLayoutEntry) => entry.type === "project" && entry.projectId === projectId;
  if (!on) return { waypointLayout: pruned(settings.waypointLayout, isEntry) };
  if (someEntry(settings.waypointLayout, isEntry)) return { waypointLayout: copy(settings.waypointLayout) };
  return { waypointLayout: [...copy(settings.waypointLayout), { type: "project", projectId }] };
}

const cutName = (name: string) => name.trim().slice(0, waypointNameLimit);

export function createWaypointFolder(name = "New folder", parentId: string | null = null): WaypointFolder {
  return {
    id: `waypoint-folder-${crypto.randomUUID()}`,
    name: cutName(name) || "New folder",
    icon: "folder",
    color: "slate",
    parentId,
  };
}

function findFolder(layout: Layout, folderId: string): Extract<WaypointLayoutEntry, { type: "folder" }> | null {
  for (const entry of layout) {
    if (entry.type !== "folder") continue;
    if (entry.folderId === folderId) return entry;
    const inner = findFolder(entry.children, folderId);
    if (inner) return inner;
  }
  return null;
}

export function addFolderEntry(
  layout: readonly WaypointLayoutEntry[],
  folderId: string,
  parentId: string | null,
): Layout {
  const next = copy(layout);
  if (findFolder(next, folderId)) return next;
  const entry: WaypointLayoutEntry = { type: "folder", folderId, children: [] };
  const parent = parentId ? findFolder(next, parentId) : null;
  (parent ? parent.children : next).push(entry);
  return next;
}

export interface WaypointFolderChanges {
  name?: string;
  icon?: string;
  color?: string;
}

export function updateWaypointFolder(
  folders: readonly WaypointFolder[],
  folderId: string,
  changes: WaypointFolderChanges,
): WaypointFolder[] {
  const inCatalogue = (value: string, ids: readonly string[], fallback: string) =>
    ids.includes(value) ? value : fallback;
  return folders.map((folder) => {
    if (folder.id !== folderId) return folder;
    const next = { ...folder };
    if (changes.name !== undefined) next.name = cutName(changes.name) || "New folder";
    if (changes.icon !== undefined) next.icon = inCatalogue(changes.icon, projectIconIds, defaultProjectIconId);
    if (changes.color !== undefined) next.color = inCatalogue(changes.color, projectColorIds, defaultProjectColorId);
    return next;
  });
}

// The folder's entry gives way to its children, wherever it is.
export function removeWaypointFolder(layout: readonly WaypointLayoutEntry[], folderId: string): Layout {
  return layout.flatMap((entry): Layout => {
    if (entry.type !== "folder") return [entry];
    const children = removeWaypointFolder(entry.children, folderId);
    return entry.folderId === folderId ? children : [{ ...entry, children }];
  });
}

export type WaypointMoveTarget =
  { type: "into-folder"; folderId: string } | { type: "before" | "after"; targetId: string };

interface Located {
  list: Layout;
  index: number;
  depth: number;
}

function locate(layout: Layout, dragId: string, depth = 1): Located | null {
  for (let index = 0; index < layout.length; index += 1) {
    const entry = layout[index]!;
    if (waypointEntryDragId(entry) === dragId) return { list: layout, index, depth };
    if (entry.type === "folder") {
      const inner = locate(entry.children, dragId, depth + 1);
      if (inner) return inner;
    }
  }
  return null;
}

// 1 for a folder holding no folder, else one more than its tallest child folder.
function folderHeight(entry: WaypointLayoutEntry): number {
  if (entry.type !== "folder") return 0;
  return 1 + Math.max(0, ...entry.children.map(folderHeight));
}

function contains(entry: WaypointLayoutEntry, dragId: string): boolean {
  return entry.type === "folder" && locate(entry.children, dragId) !== null;
}

// The layout after the move, or the layout unchanged (a copy) when refused.
export function moveWaypointEntry(
  layout: readonly WaypointLayoutEntry[],
  draggedId: string,
  target: WaypointMoveTarget,
): Layout {
  const next = copy(layout);
  const unchanged = copy(layout);
  const origin = locate(next, draggedId);
  if (!origin) return unchanged;
  const dragged = origin.list[origin.index]!;

  if (target.type === "into-folder") {
    const folderDragId = `waypoint-folder:${target.folderId}`;
    if (folderDragId === draggedId || contains(dragged, folderDragId)) return unchanged;
    const destination = locate(next, folderDragId);
    if (!destination) return unchanged;
    const folder = destination.list[destination.index] as Extract<WaypointLayoutEntry, { type: "folder" }>;
    if (dragged.type === "folder" && destination.depth + 1 + folderHeight(dragged) > waypointLimits.depth)
      return unchanged;
    if (folder.children.some((child) => waypointEntryDragId(child) === draggedId)) return unchanged;
    origin.list.splice(origin.index, 1);
    folder.children.push(dragged);
    return next;
  }

  if (target.targetId === draggedId) return unchanged;
  const destination = locate(next, target.targetId);
  if (!destination) return unchanged;
  const targetEntry = destination.list[destination.index]!;
  if (dragged.type === "folder" && targetEntry.type === "folder" && contains(dragged, target.targetId))
    return unchanged;
  origin.list.splice(origin.index, 1);
  const again = locate(next, target.targetId);
  if (!again) return unchanged;
  again.list.splice(target.type === "before" ? again.index : again.index + 1, 0, dragged);
  return next;
}

// Folders with their parents recomputed from the layout.
export function withFolderParents(
  folders: readonly WaypointFolder[],
  layout: readonly WaypointLayoutEntry[],
): WaypointFolder[] {
  const parents = folderParents(layout);
  return folders.map((folder) => ({ ...folder, parentId: parents.get(folder.id) ?? null }));
}

export interface ReconciledWaypoints {
  changed: boolean;
  waypointFolders: WaypointFolder[];
  waypointLayout: Layout;
}

// Brings the stored tree in line with the favourites and stored pins and
// folders, building it on first use. `favoriteIds` is in sidebar order.
export function reconcileWaypointLayout(
  settings: Pick<NavigationPaneSettings, "waypointPins" | "waypointFolders" | "waypointLayout">,
  favoriteIds: readonly string[],
): ReconciledWaypoints {
  let layout = copy(settings.waypointLayout);
  if (layout.length === 0 && (favoriteIds.length > 0 || settings.waypointPins.length > 0)) {
    layout = [
      ...favoriteIds.map((projectId): WaypointLayoutEntry => ({ type: "project", projectId })),
      ...settings.waypointPins.map((pin): WaypointLayoutEntry => ({ type: "pin", pinKey: waypointPinKey(pin) })),
    ];
  }
  const favorites = new Set(favoriteIds);
  const pinKeys = new Set(settings.waypointPins.map(waypointPinKey));
  const folderIds = new Set(settings.waypointFolders.map((folder) => folder.id));
  layout = pruned(layout, (entry) =>
    entry.type === "project"
      ? !favorites.has(entry.projectId)
      : entry.type === "pin"
        ? !pinKeys.has(entry.pinKey)
        : !folderIds.has(entry.folderId),
  );
  const placed = folderParents(layout);
  for (const folder of settings.waypointFolders) {
    if (!placed.has(folder.id)) layout.push({ type: "folder", folderId: folder.id, children: [] });
  }
  const waypointFolders = withFolderParents(settings.waypointFolders, layout);
  const changed =
    JSON.stringify(layout) !== JSON.stringify(settings.waypointLayout) ||
    JSON.stringify(waypointFolders) !== JSON.stringify(settings.waypointFolders);
  return { changed, waypointFolders, waypointLayout: layout };
}

// The depth of a folder in the tree (1 at the top level), or 0 when absent.
export function folderDepth(layout: readonly WaypointLayoutEntry[], folderId: string): number {
  return locate(copy(layout), `waypoint-folder:${folderId}`)?.depth ?? 0;
}
