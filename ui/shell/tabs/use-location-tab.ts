// The tab of the address shown, recomputed whenever the address or a title it
// uses changes and then upserted into the strip, so every page the user opens
// has a tab and reopening a page reuses it.
import { useEffect, useMemo } from "react";
import { useRouterState } from "@tanstack/react-router";
import { useProject } from "../../data";
import { useAppStore, type EditorTab } from "../../stores";
import { buildEditorTabForLocation, pathPieces, type TabProject } from "../../routing/editor-tab-location";
import { projectIdFromSearch } from "../../routing";
import { useTabTitles } from "./use-tab-titles";

const textOf = (value: unknown) => (typeof value === "string" && value ? value : undefined);

export function useLocationTab(): EditorTab {
  const location = useRouterState({ select: (state) => state.location });
  const activeProjectId = useAppStore((state) => state.activeProjectId);
  const upsertEditorTab = useAppStore((state) => state.upsertEditorTab);

  const pieces = pathPieces(location.pathname);
  const projectId =
    (pieces[0] === "projects" ? pieces[1] : undefined) ??
    (pieces[0] === "insights" ? projectIdFromSearch(location.searchStr) : undefined) ??
    activeProjectId;
  const { data: project } = useProject(projectId);
  const titles = useTabTitles(location.pathname, project);
  const tabProject: TabProject | null = project
    ? { name: project.name, icon: textOf(project.metadata.icon), color: textOf(project.metadata.color) }
    : null;

  const tab = buildEditorTabForLocation({
    pathname: location.pathname,
    searchStr: location.searchStr,
    search: location.search as Record<string, unknown>,
    activeProjectId,
    project: tabProject,
    titles,
  });
  // One value per distinct tab, so the effect runs only when the tab changes.
  const key = JSON.stringify(tab);
  const stableTab = useMemo(() => JSON.parse(key) as EditorTab, [key]);
  useEffect(() => upsertEditorTab(stableTab), [stableTab, upsertEditorTab]);
  return stableTab;
}
