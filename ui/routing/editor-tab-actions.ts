// What a click on a tab or on its close mark does. Activation marks the tab
// and goes to its address, from which the active project, section and view
// follow. Both run outside React and read and write the store directly.
import { useAppStore, type EditorTab, type ProjectSection } from "../stores";
import { isInsightPanel, projectIdFromSearch } from "./route-params";
import { pathPieces } from "./editor-tab-location";

// Goes to an address; search values are added as the query string.
export type ShellNavigate = (to: string, search?: Record<string, string>) => void;

const projectSections: readonly string[] = ["overview", "planning", "knowledge", "actions", "insights"];

function articleSearch(tab: EditorTab): Record<string, string> {
  const search: Record<string, string> = { title: tab.title, url: tab.newsArticleUrl ?? "" };
  if (tab.newsArticleFeedTitle) search.feedTitle = tab.newsArticleFeedTitle;
  if (tab.newsArticlePublishedAt) search.publishedAt = tab.newsArticlePublishedAt;
  return search;
}

export function activateEditorTab(tab: EditorTab, navigate: ShellNavigate): void {
  const store = useAppStore.getState();
  store.setActiveEditorTabId(tab.id);
  const [, , third, fourth, fifth] = pathPieces(tab.path.split("?")[0] ?? "");
  const projectId = tab.projectId;

  switch (tab.type) {
    case "insights": {
      const hubProject = projectId ?? projectIdFromSearch(tab.path.split("?")[1] ?? "");
      return navigate("/insights", hubProject ? { projectId: hubProject } : undefined);
    }
    case "project": {
      if (!projectId) break;
      const root = `/projects/${projectId}`;
      const section = (
        tab.section && projectSections.includes(tab.section)
          ? tab.section
          : third && projectSections.includes(third)
            ? third
            : "overview"
      ) as ProjectSection;
      const panel = section === "insights" && isInsightPanel(fourth) ? fourth : undefined;
      if (third === "news" && fourth === "article" && fifth)
        return navigate(`${root}/news/article/${fifth}`, articleSearch(tab));
      if (
        section === "knowledge" &&
        fifth &&
        (fourth === "document" || fourth === "note" || fourth === "meeting-notes")
      ) {
        return navigate(`${root}/knowledge/${fourth}/${fifth}`);
      }
      if (section === "overview") return navigate(root);
      if (panel) return navigate(`${root}/insights/${panel}`);
      return navigate(`${root}/${section}`);
    }
    case "framework":
      if (!projectId || third !== "planning" || !fourth) return;
      store.setSelectedPlanningFrameworkId(projectId, fourth);
      return navigate(`/projects/${projectId}/planning/${fourth}`);
    case "news_article":
      if (!projectId || third !== "news" || fourth !== "article" || !fifth) return;
      return navigate(`/projects/${projectId}/news/article/${fifth}`, articleSearch(tab));
    case "artifact":
      if (!projectId || third !== "actions" || !fourth) return;
      return navigate(`/projects/${projectId}/actions/${fourth}`);
    case "search":
    case "history":
      return navigate(`/${tab.type}`);
    case "tour":
      return navigate("/tavorin-tour");
    case "assistant": {
      const threadId = pathPieces(tab.path)[1];
      return navigate(threadId ? `/assistant/${threadId}` : "/assistant");
    }
    case "settings":
    case "about":
    case "account":
    case "sync":
      return navigate(`/${tab.type}`);
    default:
      break;
  }
  navigate("/home");
}

// Closing the only tab goes home first; closing the active tab hands the
// highlight to its left neighbour (or to the new first tab).
export function closeEditorTab(tabId: string, navigate: ShellNavigate): void {
  const { editorTabs, activeEditorTabId, removeEditorTab } = useAppStore.getState();
  const index = editorTabs.findIndex((tab) => tab.id === tabId);
  if (index < 0) return;
  if (editorTabs.length === 1) {
    navigate("/home");
  } else if (activeEditorTabId === tabId) {
    const neighbour = index > 0 ? editorTabs[index - 1] : editorTabs[1];
    if (neighbour) activateEditorTab(neighbour, navigate);
  }
  removeEditorTab(tabId);
}
