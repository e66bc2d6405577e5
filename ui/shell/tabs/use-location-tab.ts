// The tab of the address shown, recomputed whenever the address or a title it
// uses changes and then upserted into the strip, so every page the user opens
// has a tab and reopening a page reuses it.
import { useEffect, useMemo } from "react";
import { useRouterState } from "@tanstack/react-router";
import { useProject } from "../../data";
import { useAppStore, type EditorTab } from "../../stores";
import { buildEditorTabForLocation, type TabProject } from "../../routing/editor-tab-location";
import { useLocationFocus } from "../../routing";
import { useTabTitles } from "./use-tab-titles";

const textOf = (value: unknown) => (typeof value === "string" && value ? value : undefined);

export function useLocationTab(): EditorTab {
  const location = useRouterState({ select: (state) => state.location });
  const { projectId } = useLocationFocus();
  const upsertEditorTab = useAppStore((state) => state.upsertEditorTab);
  const { data: project } = useProject(projectId);
  const titles = useTabTitles(location.pathname, project);
  const tabProject: TabProject | null = project
    ? { name: project.name, icon: textOf(project.metadata.icon), color: textOf(project.metadata.color) }
    : null;

  const tab = buildEditorTabForLocation({
    pathname: location.pathname,
    searchStr: location.searchStr,
    search: location.search as Record<string, unknown>,
    activeProjectId: projectId,
    project: tabProject,
    titles,
  });
  // One value per distinct tab, so the effect runs only when the tab changes.
  const key = JSON.stringify(tab);
  const stableTab = useMemo(() => JSON.parse(key) as EditorTab, [key]);
  useEffect(() => upsertEditorTab(stableTab), [stableTab, upsertEditorTab]);
  return stableTab;
}
