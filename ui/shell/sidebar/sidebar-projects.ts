// The order of projects in the sidebar and the lists drawn from it: favourites
// first, then the stored sidebar order, then the name; the expanded list shows
// the first eight; the collapsed rail a partial list led by the current page.
import type { NavigationPaneSettings, Project } from "../../data";
import { readProjectAppearance } from "../../components";

export const expandedProjectLimit = 8;

const collator = new Intl.Collator(undefined, { sensitivity: "base" });

export function compareSidebarProjects(a: Project, b: Project): number {
  const left = readProjectAppearance(a.metadata);
  const right = readProjectAppearance(b.metadata);
  if (left.favorite !== right.favorite) return left.favorite ? -1 : 1;
  if (left.sidebarOrder !== right.sidebarOrder) return left.sidebarOrder < right.sidebarOrder ? -1 : 1;
  return collator.compare(a.name, b.name);
}

export const sortSidebarProjects = (projects: readonly Project[]) => [...projects].sort(compareSidebarProjects);

// The whole sorted list after dropping `draggedId` onto `targetId`, or null when
// the drop changes nothing (onto itself, or either id unknown).
export function reorderSidebarProjects(
  sorted: readonly Project[],
  draggedId: string,
  targetId: string | null,
): Project[] | null {
  if (!targetId || draggedId === targetId) return null;
  const from = sorted.findIndex((project) => project.id === draggedId);
  const to = sorted.findIndex((project) => project.id === targetId);
  if (from < 0 || to < 0) return null;
  const next = [...sorted];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved!);
  return next;
}

// The project id of a "/projects/<id>..." path, if any.
export function projectIdOfPath(pathname: string): string | null {
  const [first, second] = pathname.split("/").filter(Boolean);
  return first === "projects" && second ? second : null;
}

// The projects the collapsed list keeps: the current page's project, then those
// of the recent pages in their order, then the rest in sidebar order.
export function partialProjectList(
  sorted: readonly Project[],
  settings: Pick<NavigationPaneSettings, "projectCollapseBehavior" | "partialProjectCount">,
  currentPath: string,
  recentPaths: readonly string[],
): Project[] {
  if (settings.projectCollapseBehavior === "full") return [];
  const byId = new Map(sorted.map((project) => [project.id, project]));
  const chosen: Project[] = [];
  const take = (id: string | null) => {
    const project = id ? byId.get(id) : undefined;
    if (project && !chosen.includes(project)) chosen.push(project);
  };
  take(projectIdOfPath(currentPath));
  for (const path of recentPaths) take(projectIdOfPath(path));
  for (const project of sorted) take(project.id);
  return chosen.slice(0, settings.partialProjectCount);
}
