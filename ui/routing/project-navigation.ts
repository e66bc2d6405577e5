// Where the sidebar's entries go: each sets the selection the page it opens
// shows, then navigates; the active project, section and view follow from the
// address. Pages that are not built yet answer their address with "Page not
// found".
import type { WaypointPin } from "../data";
import { useAppStore, type ProjectSection, useKnowledgeSelectionStore, type KnowledgeItemType } from "../stores";
import type { ShellNavigate } from "./editor-tab-actions";
import { isInsightPanel, projectIdFromSearch } from "./route-params";
import { pathPieces } from "./editor-tab-location";
import type { SidebarRecentPage } from "./recents";

export function openProjectOverview(navigate: ShellNavigate, projectId: string): void {
  navigate(`/projects/${projectId}`);
}

export function openProjectSection(navigate: ShellNavigate, projectId: string, section: ProjectSection): void {
  navigate(section === "overview" ? `/projects/${projectId}` : `/projects/${projectId}/${section}`);
}

export function openFramework(navigate: ShellNavigate, projectId: string, frameworkId: string): void {
  useAppStore.getState().setSelectedPlanningFrameworkId(projectId, frameworkId);
  navigate(`/projects/${projectId}/planning/${frameworkId}`);
}

const knowledgeRouteSegment: Record<KnowledgeItemType, string> = {
  document: "document",
  note: "note",
  meeting_notes: "meeting-notes",
};

export function openKnowledgeItem(
  navigate: ShellNavigate,
  projectId: string,
  itemType: KnowledgeItemType,
  itemId: string,
): void {
  useKnowledgeSelectionStore.getState().setSelectedKnowledgeItem(projectId, { itemId, itemType });
  navigate(`/projects/${projectId}/knowledge/${knowledgeRouteSegment[itemType]}/${itemId}`);
}

export function openArtifact(navigate: ShellNavigate, projectId: string, artifactId: string): void {
  navigate(`/projects/${projectId}/actions/${artifactId}`);
}

export function openInsightPanel(navigate: ShellNavigate, projectId: string, panel: string): void {
  navigate(`/projects/${projectId}/insights/${panel}`);
}

export interface ArticleLink {
  articleId: string;
  url: string;
  title?: string;
  feedTitle?: string;
  publishedAt?: string;
}

export function openNewsArticle(navigate: ShellNavigate, projectId: string, article: ArticleLink): void {
  const search: Record<string, string> = { url: article.url };
  if (article.title) search.title = article.title;
  if (article.feedTitle) search.feedTitle = article.feedTitle;
  if (article.publishedAt) search.publishedAt = article.publishedAt;
  navigate(`/projects/${projectId}/news/article/${article.articleId}`, search);
}

export function openInsightsHub(navigate: ShellNavigate, projectId: string | null): void {
  navigate("/insights", projectId ? { projectId } : undefined);
}

export function openShellPage(navigate: ShellNavigate, page: "search" | "assistant" | "history"): void {
  navigate(`/${page}`);
}

export function openWaypointPin(navigate: ShellNavigate, pin: WaypointPin): void {
  switch (pin.kind) {
    case "project-section":
      return openProjectSection(navigate, pin.projectId, pin.section);
    case "planning-framework":
      return openFramework(navigate, pin.projectId, pin.frameworkId);
    case "knowledge-document":
      return openKnowledgeItem(navigate, pin.projectId, "document", pin.documentId);
    case "knowledge-note":
      return openKnowledgeItem(navigate, pin.projectId, "note", pin.noteId);
    case "knowledge-meeting-notes":
      return openKnowledgeItem(navigate, pin.projectId, "meeting_notes", pin.sessionId);
    case "artifact":
      return openArtifact(navigate, pin.projectId, pin.artifactId);
    case "insight-panel":
      return openInsightPanel(navigate, pin.projectId, pin.insightPanel);
    case "news-article":
      return openNewsArticle(navigate, pin.projectId, pin);
  }
}

const projectSections: readonly string[] = ["planning", "knowledge", "actions", "insights"];

export function openRecentPage(navigate: ShellNavigate, entry: SidebarRecentPage): void {
  const pieces = pathPieces(entry.path);
  if (entry.path.startsWith("/insights"))
    return openInsightsHub(navigate, projectIdFromSearch(entry.search ?? "") ?? null);
  if (pieces[0] === "assistant") {
    if (!pieces[1]) return;
    return navigate(`/assistant/${pieces[1]}`);
  }
  const [, projectId, section, fourth, fifth] = pieces;
  if (!projectId) return;
  if (section === "news" && fourth === "article" && fifth) {
    const search = Object.fromEntries(new URLSearchParams(entry.search ?? ""));
    return openNewsArticle(navigate, projectId, {
      articleId: fifth,
      url: search.url ?? "",
      title: search.title,
      feedTitle: search.feedTitle,
      publishedAt: search.publishedAt,
    });
  }
  if (!section || !projectSections.includes(section)) return openProjectOverview(navigate, projectId);
  if (section === "knowledge" && fifth && fourth === "document")
    return openKnowledgeItem(navigate, projectId, "document", fifth);
  if (section === "knowledge" && fifth && fourth === "note")
    return openKnowledgeItem(navigate, projectId, "note", fifth);
  // A meeting-notes page is reopened as its project's knowledge section.
  if (section === "planning" && fourth) return openFramework(navigate, projectId, fourth);
  if (section === "actions" && fourth) return openArtifact(navigate, projectId, fourth);
  if (section === "insights" && isInsightPanel(fourth)) return openInsightPanel(navigate, projectId, fourth);
  return openProjectSection(navigate, projectId, section as ProjectSection);
}
