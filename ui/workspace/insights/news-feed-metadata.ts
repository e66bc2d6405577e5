// A project's feed list and news-feed preferences, kept under `newsFeed` in
// the project's metadata. Every write goes through one first-in-first-out queue
// per project that reads the project afresh and changes only its own fields, so
// a preference save and a feed added at the same moment both land.
import { createId, projectService, type JsonObject, type Project } from "../../data";

export type TimeframeMode = "relative" | "custom";
export type TimeframeUnit = "days" | "weeks" | "months" | "years";

export interface NewsFeedSource {
  id: string;
  url: string;
  title?: string;
  addedAt: string;
}

export interface NewsFeedPreferences {
  autoRefresh: boolean;
  savedKeywords: string[];
  selectedKeywordFilters: string[];
  selectedSourceIds: string[];
  timeframeMode: TimeframeMode;
  timeframeAmount: number;
  timeframeUnit: TimeframeUnit;
  customStartDate: string | null;
  customEndDate: string | null;
}

const timeframeUnits: readonly TimeframeUnit[] = ["days", "weeks", "months", "years"];

export function normalizeFeedUrl(value: string): string {
  const trimmed = value.trim();
  if (trimmed === "") return "";
  try {
    return new URL(trimmed).toString().replace(/\/$/, "");
  } catch {
    return trimmed;
  }
}

export const sameFeedUrl = (a: string, b: string) =>
  normalizeFeedUrl(a).toLowerCase() === normalizeFeedUrl(b).toLowerCase();

export const collapseKeyword = (value: string) => value.trim().replace(/\s+/g, " ");

export function createNewsFeedSource(url: string, title?: string, now = new Date()): NewsFeedSource {
  const trimmedTitle = title?.trim();
  return {
    id: createId("feed"),
    url: normalizeFeedUrl(url),
    ...(trimmedTitle ? { title: trimmedTitle } : {}),
    addedAt: now.toISOString(),
  };
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function newsFeedOf(project: Pick<Project, "metadata"> | null | undefined): Record<string, unknown> {
  const value = project?.metadata?.newsFeed;
  return isObject(value) ? value : {};
}

export function readFeeds(project: Pick<Project, "metadata"> | null | undefined): NewsFeedSource[] {
  const feeds = newsFeedOf(project).feeds;
  if (!Array.isArray(feeds)) return [];
  return feeds.flatMap((entry): NewsFeedSource[] => {
    if (!isObject(entry)) return [];
    const { id, url, title, addedAt } = entry;
    if (typeof id !== "string" || typeof url !== "string" || typeof addedAt !== "string") return [];
    if (title !== undefined && typeof title !== "string") return [];
    const trimmedTitle = title?.trim();
    return [{ id, url, ...(trimmedTitle ? { title: trimmedTitle } : {}), addedAt }];
  });
}

function keywordList(value: unknown): string[] {
  if (!Array.isArray(value) || value.some((entry) => typeof entry !== "string")) return [];
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const entry of value as string[]) {
    const keyword = collapseKeyword(entry);
    if (keyword === "" || seen.has(keyword.toLowerCase())) continue;
    seen.add(keyword.toLowerCase());
    kept.push(keyword);
  }
  return kept;
}

function idList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const ids = value.filter((entry): entry is string => typeof entry === "string").map((entry) => entry.trim());
  return [...new Set(ids.filter((entry) => entry !== ""))];
}

function calendarDate(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(year, month - 1, day);
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day ? value : null;
}

export function normalizePreferences(value: unknown): NewsFeedPreferences {
  const source = isObject(value) ? value : {};
  const savedKeywords = keywordList(source.savedKeywords);
  const saved = new Set(savedKeywords.map((keyword) => keyword.toLowerCase()));
  const amount = source.timeframeAmount;
  return {
    autoRefresh: source.autoRefresh === true,
    savedKeywords,
    selectedKeywordFilters: keywordList(source.selectedKeywordFilters).filter((keyword) =>
      saved.has(keyword.toLowerCase()),
    ),
    selectedSourceIds: idList(source.selectedSourceIds),
    timeframeMode: source.timeframeMode === "custom" ? "custom" : "relative",
    timeframeAmount:
      typeof amount === "number" && Number.isFinite(amount) ? Math.min(999, Math.max(1, Math.round(amount))) : 1,
    timeframeUnit: timeframeUnits.includes(source.timeframeUnit as TimeframeUnit)
      ? (source.timeframeUnit as TimeframeUnit)
      : "weeks",
    customStartDate: calendarDate(source.customStartDate),
    customEndDate: calendarDate(source.customEndDate),
  };
}

export const readPreferences = (project: Pick<Project, "metadata"> | null | undefined) =>
  normalizePreferences(newsFeedOf(project));

export const hasStoredSourceSelection = (project: Pick<Project, "metadata"> | null | undefined) =>
  Object.prototype.hasOwnProperty.call(newsFeedOf(project), "selectedSourceIds");

export interface NewsFeedMetadataStore {
  getProject(id: string): Promise<Project | null>;
  updateProject(id: string, patch: { metadata: JsonObject }): Promise<Project>;
}

const queues = new Map<string, Promise<unknown>>();

// Runs `change` over the project's current `newsFeed` after every write queued
// before it for the same project has finished, whether it succeeded or not.
export function updateNewsFeed(
  projectId: string,
  change: (newsFeed: Record<string, unknown>) => Record<string, unknown>,
  store: NewsFeedMetadataStore = projectService,
): Promise<Project> {
  const previous = queues.get(projectId) ?? Promise.resolve();
  const next = previous
    .catch(() => undefined)
    .then(async () => {
      const project = await store.getProject(projectId);
      if (!project) throw new Error(`Project ${projectId} not found`);
      const newsFeed = change({ ...newsFeedOf(project) });
      return store.updateProject(projectId, { metadata: { ...project.metadata, newsFeed: newsFeed as JsonObject } });
    });
  queues.set(projectId, next);
  void next
    .finally(() => {
      if (queues.get(projectId) === next) queues.delete(projectId);
    })
    .catch(() => undefined);
  return next;
}

// Sets top-level metadata keys of the project (the progress notes and their
// run record) through the same queue, over the project read afresh.
export function writeProjectMetadataKeys(
  projectId: string,
  keys: JsonObject,
  store: NewsFeedMetadataStore = projectService,
): Promise<Project> {
  const previous = queues.get(projectId) ?? Promise.resolve();
  const next = previous
    .catch(() => undefined)
    .then(async () => {
      const project = await store.getProject(projectId);
      if (!project) throw new Error(`Project ${projectId} not found`);
      return store.updateProject(projectId, { metadata: { ...project.metadata, ...keys } });
    });
  queues.set(projectId, next);
  void next
    .finally(() => {
      if (queues.get(projectId) === next) queues.delete(projectId);
    })
    .catch(() => undefined);
  return next;
}

export const isNewsFeedWritePending = (projectId: string) => queues.has(projectId);

export const writeFeeds = (projectId: string, feeds: NewsFeedSource[], store?: NewsFeedMetadataStore) =>
  updateNewsFeed(projectId, (newsFeed) => ({ ...newsFeed, feeds }), store);

// A new feed goes first; when the project keeps an explicit source selection,
// the feed joins it in the same write.
export const addFeed = (projectId: string, source: NewsFeedSource, store?: NewsFeedMetadataStore) =>
  updateNewsFeed(
    projectId,
    (newsFeed) => {
      const current = readFeeds({ metadata: { newsFeed: newsFeed as JsonObject } });
      const selection = Array.isArray(newsFeed.selectedSourceIds)
        ? { selectedSourceIds: [...newsFeed.selectedSourceIds, source.id] }
        : {};
      return { ...newsFeed, ...selection, feeds: [source, ...current] };
    },
    store,
  );

export const writePreferences = (projectId: string, preferences: NewsFeedPreferences, store?: NewsFeedMetadataStore) =>
  updateNewsFeed(projectId, (newsFeed) => ({ ...newsFeed, ...normalizePreferences(preferences) }), store);

// Feeds a wizard chose, in its order, before the existing ones: empty
// addresses and addresses already present or earlier in the batch (in any
// letter case) are skipped. Answers the project and the sources added.
export function addFeeds(
  projectId: string,
  feeds: ReadonlyArray<{ url: string; title?: string }>,
  store?: NewsFeedMetadataStore,
  now = new Date(),
): Promise<{ project: Project; added: NewsFeedSource[] }> {
  let added: NewsFeedSource[] = [];
  return updateNewsFeed(
    projectId,
    (newsFeed) => {
      const current = readFeeds({ metadata: { newsFeed: newsFeed as JsonObject } });
      const taken = new Set(current.map((source) => normalizeFeedUrl(source.url).toLowerCase()));
      added = feeds.flatMap((feed) => {
        const key = normalizeFeedUrl(feed.url).toLowerCase();
        if (!key || taken.has(key)) return [];
        taken.add(key);
        return [createNewsFeedSource(feed.url, feed.title, now)];
      });
      const selection = Array.isArray(newsFeed.selectedSourceIds)
        ? { selectedSourceIds: [...newsFeed.selectedSourceIds, ...added.map((source) => source.id)] }
        : {};
      return { ...newsFeed, ...selection, feeds: [...added, ...current] };
    },
    store,
  ).then((project) => ({ project, added }));
}
