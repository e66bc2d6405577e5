// The tab of an address. Every page the user opens gets a tab whose id names
// the page, so reopening a page finds its tab instead of adding a second one;
// titles fall back to a generic text while the names are still loading.
import type { EditorTab } from "../stores";
import { insightPanelLabels, isInsightPanel, normalizeNewsArticleSearch, projectIdFromSearch } from "./route-params";

export interface TabProject {
  name: string;
  icon?: string;
  color?: string;
}

// Names that only the pages of other parts know; each is absent until loaded.
export interface TabTitles {
  framework?: string;
  document?: string;
  note?: string;
  meetingSession?: string;
  artifact?: string;
  assistantThread?: string;
}

export interface TabLocation {
  pathname: string;
  searchStr: string;
  search: Record<string, unknown>;
  activeProjectId: string | null;
  project?: TabProject | null;
  titles?: TabTitles;
}

export const pathPieces = (pathname: string) => pathname.split("/").filter(Boolean);

export function noteFileTitle(title: string | null | undefined): string {
  const trimmed = title?.trim() || "Untitled note";
  return /\.(md|markdown)$/i.test(trimmed) ? trimmed : `${trimmed}.md`;
}

const projectSections = ["planning", "knowledge", "actions", "insights"];
const sectionTitles: Record<string, string> = {
  knowledge: "Knowledge Base",
  actions: "Artifacts",
  insights: "Insights",
  planning: "Strategy",
};

const homeTab: EditorTab = { id: "home", type: "home", title: "Home", path: "/home" };

const simplePages: Record<string, Pick<EditorTab, "type" | "title">> = {
  search: { type: "search", title: "Search" },
  history: { type: "history", title: "History" },
  "tavorin-tour": { type: "tour", title: "Tavorin Tour" },
  settings: { type: "settings", title: "Settings" },
  about: { type: "about", title: "About" },
  account: { type: "account", title: "Account" },
  sync: { type: "sync", title: "Sync" },
};

export function buildEditorTabForLocation(location: TabLocation): EditorTab {
  const pieces = pathPieces(location.pathname);
  const [first, second] = pieces;
  const appearance = { projectIcon: location.project?.icon, projectColor: location.project?.color };

  if (location.pathname.startsWith("/insights")) {
    const projectId = projectIdFromSearch(location.searchStr) ?? location.activeProjectId ?? undefined;
    return {
      id: `insights:focus:${projectId ?? "all"}`,
      type: "insights",
      title: "Zivezed",
      path: `${location.pathname}${location.searchStr}`,
      projectId,
      section: "insights",
      ...appearance,
    };
  }
  if (first === "projects" && second) return projectTab(location, pieces, second, appearance);
  if (first === "assistant" && pieces.length <= 2) {
    const threadId = pieces[1];
    if (!threadId) return { id: "assistant", type: "assistant", title: "Chat", path: location.pathname };
    return {
      id: `assistant:${threadId}`,
      type: "assistant",
      title: location.titles?.assistantThread || "Chat",
      path: location.pathname,
    };
  }
  const page = first && pieces.length === 1 ? simplePages[first] : undefined;
  if (page) return { id: first!, ...page, path: location.pathname };
  return homeTab;
}

function projectTab(
  location: TabLocation,
  pieces: string[],
  projectId: string,
  appearance: Pick<EditorTab, "projectIcon" | "projectColor">,
): EditorTab {
  const [, , third, fourth, fifth] = pieces;
  const projectName = location.project?.name || "Project";
  const titles = location.titles ?? {};
  const base = { projectId, path: location.pathname, ...appearance };
  const prefix = `project:${projectId}`;

  if (third === "news" && fourth === "article" && fifth) {
    const article = normalizeNewsArticleSearch(location.search);
    return {
      ...base,
      id: `${prefix}:insights:news-feed:article:${fifth}`,
      type: "news_article",
      title: article.title || `${projectName} / News article`,
      section: "insights",
      newsArticleUrl: article.url,
      newsArticleFeedTitle: article.feedTitle,
      newsArticlePublishedAt: article.publishedAt,
    };
  }
  if (third === "planning" && fourth) {
    return {
      ...base,
      id: `framework:${projectId}:${fourth}`,
      type: "framework",
      title: titles.framework || "Framework",
      section: "planning",
    };
  }
  if (third === "knowledge" && fifth && (fourth === "document" || fourth === "note" || fourth === "meeting-notes")) {
    const title =
      fourth === "document"
        ? titles.document || `${projectName} / Document`
        : fourth === "note"
          ? noteFileTitle(titles.note)
          : titles.meetingSession || `${projectName} / Meeting notes`;
    return { ...base, id: `${prefix}:knowledge:${fourth}:${fifth}`, type: "project", title, section: "knowledge" };
  }
  if (third === "actions" && fourth) {
    return {
      ...base,
      id: `artifact:${projectId}:${fourth}`,
      type: "artifact",
      title: titles.artifact || "Artifact",
      section: "actions",
    };
  }
  const section = third && projectSections.includes(third) ? third : "overview";
  if (section === "insights" && isInsightPanel(fourth)) {
    return {
      ...base,
      id: `${prefix}:insights:${fourth}`,
      type: "project",
      title: insightPanelLabels[fourth],
      section,
      insightPanel: fourth,
    };
  }
  const title = section === "overview" ? projectName : (sectionTitles[section] ?? section);
  return { ...base, id: `${prefix}:${section}`, type: "project", title, section };
}
