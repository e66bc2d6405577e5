// What the insight rules and counts read of one project, through the shared
// query cache: the project with its artifacts and feeds, its work items,
// documents and notes, and the planning narratives with their context.
import { useMemo, useSyncExternalStore } from "react";
import { useQueryClient } from "@tanstack/react-query";
import {
  isPlainObject,
  queryKeys,
  readSharedStoredJson,
  useKnowledgeDocuments,
  useKnowledgeNotes,
  useProject,
  type Document,
  type Note,
  type Project,
  type Task,
  storageKeys,
} from "../../data";
import { buildPlanningNarratives } from "../planning/planning-narratives";
import type { PlanningNarrative } from "../planning/planning-types";
import { readStrategyWorkspace } from "../planning/strategy-workspace";
import { useProjectFrameworks, useScqaEntries } from "../planning/use-frameworks";
import { readActionItems, type ActionItem } from "../work-items/artifacts";
import { useWorkItems } from "../work-items/use-tasks";
import { readFeeds, readPreferences } from "./news-feed-metadata";
import { buildNarrativeContext, type NarrativeContext } from "./narrative-context";

export interface ProjectInsightFacts {
  project: Project;
  artifacts: ActionItem[];
  tasks: Task[];
  documents: Document[];
  notes: Note[];
  narratives: PlanningNarrative[];
  context: NarrativeContext;
  // The article count of the project's cached feed for its current sources, when cached.
  cachedArticleCount: number | null;
}

export const trendsKeywordBankKey = storageKeys.trendsKeywordBank;

export function readTrendKeywords(
  projectId: string,
  all: unknown = readSharedStoredJson(trendsKeywordBankKey),
): string[] {
  const list = isPlainObject(all) ? all[projectId] : undefined;
  if (!Array.isArray(list)) return [];
  const seen = new Set<string>();
  const words: string[] = [];
  for (const entry of list) {
    const raw =
      typeof entry === "string"
        ? entry
        : isPlainObject(entry) && typeof entry.keyword === "string"
          ? entry.keyword
          : "";
    const word = raw.trim().replace(/\s+/g, " ");
    if (!word || seen.has(word.toLowerCase())) continue;
    seen.add(word.toLowerCase());
    words.push(word);
  }
  return words;
}

export const newestUpdate = (items: ReadonlyArray<{ updatedAt: string }>): string | null =>
  items.reduce<string | null>(
    (newest, item) => (newest === null || item.updatedAt > newest ? item.updatedAt : newest),
    null,
  );

export function feedSummaryOf(project: Project) {
  return { sources: readFeeds(project), keywords: readPreferences(project).savedKeywords };
}

const none: never[] = [];

export function useProjectInsightFacts(projectId: string): ProjectInsightFacts | null {
  const project = useProject(projectId).data ?? null;
  const tasks = useWorkItems(projectId).data;
  const documents = useKnowledgeDocuments(projectId).data;
  const notes = useKnowledgeNotes(projectId).data;
  const frameworks = useProjectFrameworks(projectId).data;
  const scqaEntries = useScqaEntries(projectId).data;
  const queryClient = useQueryClient();
  const sourcesKey = project
    ? readFeeds(project)
        .map((source) => source.url)
        .join("|")
    : "";
  // Read from the cache only: the news-feed panel owns that query and its fetch.
  const feed = useSyncExternalStore(
    (onChange) => queryClient.getQueryCache().subscribe(onChange),
    () => queryClient.getQueryData<{ articles?: unknown[] }>([...queryKeys.newsFeed(projectId), sourcesKey]),
  );
  return useMemo(() => {
    if (!project) return null;
    const narratives = frameworks
      ? buildPlanningNarratives({
          frameworks,
          scqaEntries: scqaEntries ?? [],
          strategyContext: readStrategyWorkspace(project.metadata),
        })
      : [];
    return {
      project,
      artifacts: readActionItems(project.metadata),
      tasks: tasks ?? none,
      documents: documents ?? none,
      notes: notes ?? none,
      narratives,
      context: buildNarrativeContext(narratives),
      cachedArticleCount: Array.isArray(feed?.articles) ? feed.articles.length : null,
    };
  }, [project, tasks, documents, notes, frameworks, scqaEntries, feed]);
}
