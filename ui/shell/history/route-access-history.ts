// The "accessed" events of the project pages that do not record their own:
// the overview, a section, a knowledge document and a note. Recorded by the
// frame when the address changes, so History's access view and Home's recent
// activity list them. Frameworks and artifacts record theirs on their pages,
// where their titles are known.
import { useEffect } from "react";
import { projectSectionHistoryTitle } from "../../routing";
import { pathPieces } from "../../routing/editor-tab-location";
import { recordHistoryEvent } from "../../stores";
import type { NewHistoryEvent } from "../../stores/history-types";

const sections = new Set(["planning", "knowledge", "actions"]);
const knowledgeTitles: Record<string, string> = { document: "Knowledge document", note: "Knowledge note" };

export function accessEventForPath(pathname: string): Omit<NewHistoryEvent, "timestamp"> | null {
  const [first, rawProjectId, section, kind, rawItemId, ...rest] = pathPieces(pathname);
  if (first !== "projects" || !rawProjectId) return null;
  const projectId = decodeURIComponent(rawProjectId);
  const accessed = { action: "accessed" as const, projectId };
  if (!section) return { ...accessed, entityType: "project", entityId: projectId, title: "Project overview" };
  if (!sections.has(section)) return null;
  if (!kind)
    return {
      ...accessed,
      entityType: "section",
      entityId: `${projectId}:${section}`,
      title: projectSectionHistoryTitle(section),
    };
  const title = section === "knowledge" ? knowledgeTitles[kind] : undefined;
  if (!title || !rawItemId || rest.length > 0) return null;
  const itemId = decodeURIComponent(rawItemId);
  return { ...accessed, entityType: "section", entityId: `${projectId}:knowledge:${kind}:${itemId}`, title };
}

export function useRouteAccessHistory(pathname: string): void {
  useEffect(() => {
    const event = accessEventForPath(pathname);
    if (event) recordHistoryEvent({ ...event, timestamp: new Date().toISOString() });
  }, [pathname]);
}
