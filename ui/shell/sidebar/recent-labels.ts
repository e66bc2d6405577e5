// The label of a recent page, from whatever the window knows of the names on
// it: project names, artifact titles, cached frameworks, documents and notes,
// and assistant threads. A name not known (yet) falls back to a generic one.
import {
  insightPanelLabels,
  isInsightPanel,
  normalizeNewsArticleSearch,
  shellSectionLabels,
  type SidebarRecentPage,
} from "../../routing";
import { noteFileTitle, pathPieces } from "../../routing/editor-tab-location";

export interface RecentLabelSources {
  projectName(projectId: string): string | undefined;
  artifactTitle(projectId: string, artifactId: string): string | undefined;
  frameworkTitle(projectId: string, frameworkId: string): string | undefined;
  documentName(projectId: string, documentId: string): string | undefined;
  noteTitle(projectId: string, noteId: string): string | undefined;
  threadTitle(threadId: string): string | undefined;
}

const sectionLabel = (section: string) =>
  (shellSectionLabels as Record<string, string>)[section] ?? section.charAt(0).toUpperCase() + section.slice(1);

export function recentPageLabel(
  entry: Pick<SidebarRecentPage, "path" | "search">,
  sources: RecentLabelSources,
): string {
  if (entry.path.startsWith("/insights")) return shellSectionLabels.insightsHub;
  const [first, projectId, section, fourth, fifth] = pathPieces(entry.path);
  if (first === "assistant") return (projectId && sources.threadTitle(projectId)) || "AI Chat";
  if (first !== "projects" || !projectId) return "Project";
  if (section === "news" && fourth === "article") {
    const search = Object.fromEntries(new URLSearchParams(entry.search ?? ""));
    return normalizeNewsArticleSearch(search).title ?? "News Feed";
  }
  const name = sources.projectName(projectId);
  if (name === undefined) return "Project";
  if (!section) return name;
  if (section === "actions" && fourth) return sources.artifactTitle(projectId, fourth) || "Artifact";
  if (section === "planning" && fourth) return sources.frameworkTitle(projectId, fourth) || sectionLabel(section);
  if (section === "knowledge" && fourth === "document" && fifth) {
    return sources.documentName(projectId, fifth) || sectionLabel(section);
  }
  if (section === "knowledge" && fourth === "note" && fifth) {
    const title = sources.noteTitle(projectId, fifth);
    return title === undefined ? sectionLabel(section) : noteFileTitle(title);
  }
  if (section === "insights" && isInsightPanel(fourth)) return insightPanelLabels[fourth];
  return sectionLabel(section);
}
