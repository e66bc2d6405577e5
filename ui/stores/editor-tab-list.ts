// The tab strip's list operations, apart from the store so they can be read and
// tested as plain functions. Each answers null when nothing changes, which the
// store turns into "leave the state untouched" so no reader is woken.
import type { EditorTab } from "./app-store-types";

export const homeTabId = "home";
export const tourTabId = "tavorin-tour";

// The fields whose equality makes an upsert of the active tab a no-op.
const comparedFields = [
  "title",
  "path",
  "projectId",
  "section",
  "projectIcon",
  "projectColor",
  "newsArticleUrl",
  "newsArticleFeedTitle",
  "newsArticlePublishedAt",
  "insightPanel",
] as const satisfies readonly (keyof EditorTab)[];

function overlay(stored: EditorTab, given: EditorTab): EditorTab {
  const merged: EditorTab = { ...stored };
  for (const [key, value] of Object.entries(given)) {
    if (value !== undefined) (merged as unknown as Record<string, unknown>)[key] = value;
  }
  return merged;
}

export interface TabStrip {
  tabs: EditorTab[];
  activeId: string | null;
}

// A shown page's tab moves to the left end of the strip and becomes active; the
// tour tab keeps its place, or when new sits right after the home tab.
export function upsertTab(strip: TabStrip, tab: EditorTab): TabStrip | null {
  const index = strip.tabs.findIndex((entry) => entry.id === tab.id);
  const stored = index >= 0 ? strip.tabs[index] : undefined;
  if (stored && strip.activeId === tab.id && comparedFields.every((field) => stored[field] === tab[field])) {
    return null;
  }
  const merged = stored ? overlay(stored, tab) : tab;
  let tabs: EditorTab[];
  if (tab.id === tourTabId && stored) {
    tabs = strip.tabs.map((entry) => (entry.id === tab.id ? merged : entry));
  } else if (tab.id === tourTabId) {
    const homeIndex = strip.tabs.findIndex((entry) => entry.id === homeTabId);
    tabs = [...strip.tabs];
    tabs.splice(homeIndex + 1, 0, merged);
  } else {
    tabs = [merged, ...strip.tabs.filter((entry) => entry.id !== tab.id)];
  }
  return { tabs, activeId: tab.id };
}

// The dragged tab takes the index the target had before the dragged one was
// taken out: dragged right it lands after the target, dragged left before it.
export function reorderTabs(tabs: EditorTab[], activeId: string, overId: string): EditorTab[] | null {
  if (activeId === overId) return null;
  const from = tabs.findIndex((tab) => tab.id === activeId);
  const to = tabs.findIndex((tab) => tab.id === overId);
  if (from < 0 || to < 0) return null;
  const next = tabs.filter((tab) => tab.id !== activeId);
  next.splice(to, 0, tabs[from]!);
  return next;
}

export function withoutKey<T>(map: Record<string, T>, key: string): Record<string, T> {
  if (!(key in map)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}
