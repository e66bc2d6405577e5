// The sidebar's "Recents": the last ten project, assistant and insights-hub
// pages visited, newest first, kept in local storage across restarts. Two
// entries with the same path and search text are the same page; the list never
// holds two. Writes by the sidebar itself are silent; other writers (the
// mini-chat) announce theirs with a window event so the sidebar follows.
import { readStoredJson, writeStoredJson } from "../data";
import { uiPreferenceKeys, shellWindowEvents } from "../stores";
import { projectIdFromSearch } from "./route-params";

export interface SidebarRecentPage {
  path: string;
  label: string;
  // The query string with its "?", kept only for article pages and the hub.
  search?: string;
}

export const recentPagesLimit = 10;

export const recentPageKey = (entry: Pick<SidebarRecentPage, "path" | "search">) =>
  `${entry.path}\0${entry.search ?? ""}`;

const isArticlePath = (path: string) => /^\/projects\/[^/]+\/news\/article\/[^/]+/.test(path);

export function isRecentCandidate(path: string, search?: string): boolean {
  if (path.startsWith("/insights")) return Boolean(projectIdFromSearch(search ?? ""));
  return path.startsWith("/projects/") || path.startsWith("/assistant/");
}

// The search text an entry keeps for a page: the query string of article pages
// and of the hub, nothing for any other page.
export function recentSearchFor(path: string, searchStr: string): string | undefined {
  if (!searchStr || searchStr === "?") return undefined;
  if (!path.startsWith("/insights") && !isArticlePath(path)) return undefined;
  return searchStr.startsWith("?") ? searchStr : `?${searchStr}`;
}

function isValidEntry(value: unknown): value is SidebarRecentPage {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.path === "string" &&
    typeof entry.label === "string" &&
    (entry.search === undefined || typeof entry.search === "string")
  );
}

// Valid candidate entries, the first of each key, at most ten.
export function sanitizeRecents(value: unknown): SidebarRecentPage[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const kept: SidebarRecentPage[] = [];
  for (const item of value) {
    if (!isValidEntry(item) || !isRecentCandidate(item.path, item.search)) continue;
    const key = recentPageKey(item);
    if (seen.has(key)) continue;
    seen.add(key);
    kept.push(
      item.search === undefined
        ? { path: item.path, label: item.label }
        : { path: item.path, label: item.label, search: item.search },
    );
    if (kept.length === recentPagesLimit) break;
  }
  return kept;
}

export function readSidebarRecents(): SidebarRecentPage[] {
  const stored = readStoredJson(uiPreferenceKeys.sidebarRecents);
  return stored === undefined ? [] : sanitizeRecents(stored);
}

export function writeSidebarRecents(list: readonly SidebarRecentPage[], announce = true): void {
  if (!writeStoredJson(uiPreferenceKeys.sidebarRecents, list))
    console.warn("[sidebar recents] could not keep the recents");
  if (announce) {
    window.dispatchEvent(new CustomEvent(shellWindowEvents.sidebarRecentsChanged, { detail: { recentPages: list } }));
  }
}

// The list with `entry` first and no older entry of its key.
export function withRecentPage(list: readonly SidebarRecentPage[], entry: SidebarRecentPage): SidebarRecentPage[] {
  return sanitizeRecents([entry, ...list]);
}

export function sameRecents(a: readonly SidebarRecentPage[], b: readonly SidebarRecentPage[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (entry, index) =>
        entry.path === b[index]!.path && entry.label === b[index]!.label && entry.search === b[index]!.search,
    )
  );
}

// The list carried by a recents event, or null when it carries none.
export function recentsFromEvent(event: Event): SidebarRecentPage[] | null {
  const detail = (event as CustomEvent<unknown>).detail as { recentPages?: unknown } | null | undefined;
  return detail && Array.isArray(detail.recentPages) ? sanitizeRecents(detail.recentPages) : null;
}

// Whether the entry is the page shown: same path and, for the hub, the same
// project, otherwise the same search text.
export function isRecentActive(entry: SidebarRecentPage, pathname: string, searchStr: string): boolean {
  if (entry.path !== pathname) return false;
  if (pathname.startsWith("/insights"))
    return projectIdFromSearch(entry.search ?? "") === projectIdFromSearch(searchStr);
  return (entry.search ?? "") === (recentSearchFor(pathname, searchStr) ?? "");
}
