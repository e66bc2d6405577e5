// What a pin shows and when it is the page shown.
import type { WaypointPin } from "../../data";
import { projectIdFromSearch, shellSectionLabels } from "../../routing";
import { pathPieces } from "../../routing/editor-tab-location";

// A pinned panel is named shorter than the panel's own heading.
const pinPanelLabels = {
  progress: "Progress",
  "news-feed": "News Feed",
  trends: "Trends",
  recommendations: "Recommendations",
} as const;

export function waypointPinLabel(pin: WaypointPin): string {
  const label = pin.label?.trim();
  if (label) return label;
  switch (pin.kind) {
    case "project-section":
      return shellSectionLabels[pin.section];
    case "planning-framework":
      return "Strategy framework";
    case "knowledge-document":
      return "Document";
    case "knowledge-note":
      return "Note";
    case "knowledge-meeting-notes":
      return "Meeting notes";
    case "artifact":
      return "Artifact";
    case "insight-panel":
      return pinPanelLabels[pin.insightPanel];
    case "news-article":
      return pin.title?.trim() || "News article";
  }
}

export function isWaypointPinActive(pathname: string, searchStr: string, pin: WaypointPin): boolean {
  const [first, projectId, section, fourth, fifth] = pathPieces(pathname);
  const inProject = first === "projects" && projectId === pin.projectId;
  switch (pin.kind) {
    case "project-section":
      if (pathname === `/projects/${pin.projectId}/${pin.section}`) return true;
      return pin.section === "insights" && first === "insights" && projectIdFromSearch(searchStr) === pin.projectId;
    case "planning-framework":
      return inProject && section === "planning" && fourth === pin.frameworkId;
    case "knowledge-document":
      return first === "projects" && section === "knowledge" && fourth === "document" && fifth === pin.documentId;
    case "knowledge-note":
      return first === "projects" && section === "knowledge" && fourth === "note" && fifth === pin.noteId;
    case "knowledge-meeting-notes":
      return first === "projects" && section === "knowledge" && fourth === "meeting-notes" && fifth === pin.sessionId;
    case "artifact":
      return first === "projects" && section === "actions" && fourth === pin.artifactId;
    case "insight-panel":
      return pathname === `/projects/${pin.projectId}/insights/${pin.insightPanel}`;
    case "news-article":
      return pathname === `/projects/${pin.projectId}/news/article/${pin.articleId}`;
  }
}
