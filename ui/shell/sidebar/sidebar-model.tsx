// The sidebar's state and actions, shared by the expanded pane, the collapsed
// rail and the narrow-window popover: the sorted projects, the navigation
// settings, which project rows are expanded, the recents, the new-project
// dialog, and the favourite, waypoint and reorder writes with their toasts.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useRouter, useRouterState } from "@tanstack/react-router";
import {
  normalizeNavigationPaneSettings,
  queryKeys,
  settingsService,
  useNavigationPaneSettings,
  useProjects,
  useUpdateProject,
  waypointPinKey,
  type NavigationPaneSettings,
  type Project,
  type WaypointPin,
  toggleProjectWaypoint,
  toggleWaypointPin as togglePin,
  withFolderParents,
} from "../../data";
import type { ShellNavigate } from "../../routing";
import { readProjectAppearance, errorMessageOf, showToast } from "../../components";
import { reorderSidebarProjects, sortSidebarProjects } from "./sidebar-projects";
import { useSidebarRecents, type SidebarRecents } from "./use-sidebar-recents";

export interface SidebarModel {
  navigate: ShellNavigate;
  // Navigation started from the waypoints; the address-following rules skip it.
  navigateFromWaypoints: ShellNavigate;
  pathname: string;
  searchStr: string;
  projects: Project[];
  settings: NavigationPaneSettings;
  settingsLoaded: boolean;
  // The project list has been read; until then (or after a failed read) no
  // project counts as missing.
  projectsLoaded: boolean;
  favoriteIds: string[];
  expandedProjectIds: ReadonlySet<string>;
  isWaypointNavigation: () => boolean;
  toggleProjectExpanded: (projectId: string) => void;
  expandProject: (projectId: string) => void;
  toggleFavorite: (project: Project) => Promise<void>;
  toggleWaypointPin: (pin: WaypointPin) => Promise<void>;
  reorderProjects: (draggedId: string, targetId: string | null) => Promise<void>;
  saveNavigation: (patch: Partial<NavigationPaneSettings>) => Promise<NavigationPaneSettings>;
  recents: SidebarRecents;
  newProjectOpen: boolean;
  setNewProjectOpen: (open: boolean) => void;
}

const SidebarContext = createContext<SidebarModel | null>(null);

export function useSidebarModel(): SidebarModel {
  const model = useContext(SidebarContext);
  if (!model) throw new Error("useSidebarModel outside SidebarProvider");
  return model;
}

const expandingSections = ["planning", "knowledge", "actions"];
const defaultSettings = normalizeNavigationPaneSettings({});

export function SidebarProvider({ children }: { children: ReactNode }) {
  const router = useRouter();
  const queryClient = useQueryClient();
  const location = useRouterState({ select: (state) => state.location });
  const { data: projectList, isSuccess: projectsLoaded } = useProjects();
  const { data: storedSettings } = useNavigationPaneSettings();
  const updateProject = useUpdateProject();
  // The favourite toggle reports its failure in its own toast.
  const updateFavorite = useUpdateProject({ failureToast: false });
  const settings = storedSettings ?? defaultSettings;
  const projects = useMemo(() => sortSidebarProjects(projectList ?? []), [projectList]);
  const favoriteIds = useMemo(
    () => projects.filter((project) => readProjectAppearance(project.metadata).favorite).map((project) => project.id),
    [projects],
  );

  const navigate = useCallback<ShellNavigate>(
    (to, search) => void router.navigate({ to, search: search ?? {} }),
    [router],
  );
  const waypointNavigation = useRef(false);
  const navigateFromWaypoints = useCallback<ShellNavigate>(
    (to, search) => {
      waypointNavigation.current = true;
      void router
        .navigate({ to, search: search ?? {} })
        .finally(() => setTimeout(() => (waypointNavigation.current = false), 0));
    },
    [router],
  );

  const [expandedProjectIds, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const expandProject = useCallback((projectId: string) => {
    setExpanded((current) => (current.has(projectId) ? current : new Set([...current, projectId])));
  }, []);
  const toggleProjectExpanded = useCallback((projectId: string) => {
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(projectId)) next.add(projectId);
      return next;
    });
  }, []);

  // A project page of a section with contents expands its row, unless the
  // page was opened from the waypoints.
  useEffect(() => {
    const [first, projectId, section] = location.pathname.split("/").filter(Boolean);
    if (
      first === "projects" &&
      projectId &&
      section &&
      expandingSections.includes(section) &&
      !waypointNavigation.current
    ) {
      expandProject(projectId);
    }
  }, [location.pathname, expandProject]);

  const saveNavigation = useCallback(
    async (patch: Partial<NavigationPaneSettings>) => {
      const saved = await settingsService.updateNavigationPaneSettings(patch);
      queryClient.setQueryData(queryKeys.navigationPaneSettings, saved);
      return saved;
    },
    [queryClient],
  );

  // Reads the stored settings afresh for each write, so two quick writes do not
  // undo each other through a stale cached copy.
  const currentSettings = useCallback(() => settingsService.getNavigationPaneSettings(), []);

  const toggleFavorite = useCallback(
    async (project: Project) => {
      const appearance = readProjectAppearance(project.metadata);
      const favorite = !appearance.favorite;
      // The stored order goes back unchanged (absent stays absent).
      const order = project.metadata.sidebarOrder;
      const metadata = (value: boolean) =>
        order === undefined ? { favorite: value } : { favorite: value, sidebarOrder: order };
      let projectWritten = false;
      try {
        await updateFavorite.mutateAsync({ projectId: project.id, input: { metadata: metadata(favorite) } });
        projectWritten = true;
        await saveNavigation(toggleProjectWaypoint(await currentSettings(), project.id, favorite));
        showToast(favorite ? "Added to favorites" : "Removed from favorites", project.name, "success");
      } catch (error) {
        // What the user sees must match the failure toast: undo the first write.
        if (projectWritten) {
          await updateFavorite
            .mutateAsync({ projectId: project.id, input: { metadata: metadata(appearance.favorite) } })
            .catch(() => undefined);
        }
        showToast("Could not update favorite", errorMessageOf(error), "error");
      }
    },
    [updateFavorite, saveNavigation, currentSettings],
  );

  const toggleWaypointPin = useCallback(
    async (pin: WaypointPin) => {
      try {
        const current = await currentSettings();
        const on = !current.waypointPins.some((stored) => waypointPinKey(stored) === waypointPinKey(pin));
        const changed = togglePin(current, pin, on);
        await saveNavigation({
          ...changed,
          waypointFolders: withFolderParents(current.waypointFolders, changed.waypointLayout),
        });
        if (on) showToast("Added to Waypoints", "Waypoint was added to the sidebar.", "success");
        else showToast("Removed from Waypoints", "Waypoint was removed from the sidebar.", "success");
      } catch (error) {
        showToast("Could not update Waypoints", errorMessageOf(error), "error");
      }
    },
    [saveNavigation, currentSettings],
  );

  const reorderProjects = useCallback(
    async (draggedId: string, targetId: string | null) => {
      const reordered = reorderSidebarProjects(projects, draggedId, targetId);
      if (!reordered) return;
      const order = new Map(reordered.map((project, index) => [project.id, index]));
      // Show the new order at once; each stored project then replaces its entry.
      queryClient.setQueryData<Project[]>(queryKeys.projects, (list) =>
        list?.map((project) => ({
          ...project,
          metadata: { ...project.metadata, sidebarOrder: order.get(project.id) ?? project.metadata.sidebarOrder },
        })),
      );
      await Promise.allSettled(
        reordered.map((project, index) =>
          updateProject.mutateAsync({
            projectId: project.id,
            input: { metadata: { sidebarOrder: index, favorite: readProjectAppearance(project.metadata).favorite } },
          }),
        ),
      );
    },
    [projects, queryClient, updateProject],
  );

  const recents = useSidebarRecents(projectList ?? [], location.pathname, location.searchStr);
  const [newProjectOpen, setNewProjectOpen] = useState(false);

  const model: SidebarModel = {
    navigate,
    navigateFromWaypoints,
    pathname: location.pathname,
    searchStr: location.searchStr,
    projects,
    settings,
    settingsLoaded: storedSettings !== undefined,
    projectsLoaded,
    favoriteIds,
    expandedProjectIds,
    isWaypointNavigation: () => waypointNavigation.current,
    toggleProjectExpanded,
    expandProject,
    toggleFavorite,
    toggleWaypointPin,
    reorderProjects,
    saveNavigation,
    recents,
    newProjectOpen,
    setNewProjectOpen,
  };
  return <SidebarContext.Provider value={model}>{children}</SidebarContext.Provider>;
}
