// One project in the sidebar: its badge (the expand button), its name (opens
// the overview), the favourite star and the reorder handle; expanded, its
// folders follow beneath.
import type { HTMLAttributes } from "react";
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronDown, ChevronRight, GripVertical, Star } from "lucide-react";
import { cx, readProjectAppearance, ProjectIcon } from "../../components";
import type { Project } from "../../data";
import { useAppStore } from "../../stores";
import { useSidebarModel } from "../sidebar/sidebar-model";
import { openProjectOverview } from "../../routing";
import { ProjectFolders } from "./project-folders";

interface ProjectRowProps {
  project: Project;
  handle?: HTMLAttributes<HTMLButtonElement>;
}

export function ProjectRow({ project, handle }: ProjectRowProps) {
  const model = useSidebarModel();
  const activeProjectId = useAppStore((state) => state.activeProjectId);
  const appearance = readProjectAppearance(project.metadata);
  const expanded = model.expandedProjectIds.has(project.id);
  const active = activeProjectId === project.id || model.pathname.startsWith(`/projects/${project.id}`);
  const Chevron = expanded ? ChevronDown : ChevronRight;

  return (
    <div>
      <div
        className={cx(
          "group flex h-9 items-center gap-1.5 rounded-lg pl-1 pr-1 transition-colors",
          active ? "bg-accent/10 text-fg" : "text-fg-muted hover:bg-surface-muted hover:text-fg",
        )}
      >
        <button
          type="button"
          aria-label={`${expanded ? "Collapse" : "Expand"} ${project.name}`}
          aria-expanded={expanded}
          className="relative flex shrink-0 items-center justify-center rounded-lg"
          onClick={() => model.toggleProjectExpanded(project.id)}
        >
          <ProjectIcon
            icon={appearance.icon}
            color={appearance.color}
            effect={appearance.effect}
            size="xs"
            className="group-hover:invisible"
          />
          <Chevron className="invisible absolute size-4 text-fg-muted group-hover:visible" aria-hidden />
        </button>
        <a
          href={`/projects/${project.id}`}
          title={project.name}
          aria-current={active ? "page" : undefined}
          className={cx("min-w-0 flex-1 truncate text-sm", active && "font-medium")}
          onClick={(event) => {
            event.preventDefault();
            openProjectOverview(model.navigate, project.id);
          }}
        >
          {project.name}
        </a>
        <button
          type="button"
          aria-label={`${appearance.favorite ? "Unfavorite" : "Favorite"} ${project.name}`}
          aria-pressed={appearance.favorite}
          className={cx(
            "flex size-6 shrink-0 items-center justify-center rounded hover:text-amber-500",
            appearance.favorite
              ? "text-amber-500"
              : "text-fg-subtle opacity-0 group-hover:opacity-100 focus-visible:opacity-100",
          )}
          onClick={(event) => {
            event.stopPropagation();
            void model.toggleFavorite(project);
          }}
        >
          <Star className="size-3.5" fill={appearance.favorite ? "currentColor" : "none"} aria-hidden />
        </button>
        {handle && (
          <button
            type="button"
            aria-label={`Reorder ${project.name}`}
            className="flex size-6 shrink-0 cursor-grab touch-none items-center justify-center rounded text-fg-subtle opacity-0 hover:bg-surface-raised group-hover:opacity-100 focus-visible:opacity-100 active:cursor-grabbing"
            {...handle}
            onClick={(event) => event.stopPropagation()}
          >
            <GripVertical className="size-3.5" aria-hidden />
          </button>
        )}
      </div>
      {expanded && <ProjectFolders project={project} indent={12} />}
    </div>
  );
}

export function SortableProjectRow({ project }: { project: Project }) {
  const sortable = useSortable({ id: project.id });
  return (
    <div
      ref={sortable.setNodeRef}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      className={cx(sortable.isDragging && "relative z-10 opacity-80")}
    >
      <ProjectRow
        project={project}
        handle={{ ...sortable.attributes, ...sortable.listeners } as HTMLAttributes<HTMLButtonElement>}
      />
    </div>
  );
}
