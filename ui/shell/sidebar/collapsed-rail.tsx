// The collapsed sidebar: a 72-pixel column of icon buttons (expand, the quick
// controls, new project), the partial project list and the account button.
import { PanelLeftOpen, Plus, Star } from "lucide-react";
import { cx, readProjectAppearance, ProjectIcon } from "../../components";
import { useAppStore } from "../../stores";
import { RailAccountButton, type AccountState } from "./account-menu";
import { openProjectOverview } from "../../routing";
import { useSidebarControls } from "./sidebar-controls";
import { useSidebarModel } from "./sidebar-model";
import { partialProjectList } from "./sidebar-projects";

const railButton = (active: boolean) =>
  cx(
    "relative flex size-10 items-center justify-center rounded-lg transition-colors",
    active ? "bg-accent/12 text-accent" : "text-fg-muted hover:bg-surface-muted hover:text-fg",
  );

export function CollapsedRail({ account, onExpand }: { account: AccountState; onExpand: () => void }) {
  const model = useSidebarModel();
  const controls = useSidebarControls();
  const activeProjectId = useAppStore((state) => state.activeProjectId);
  const projects = partialProjectList(
    model.projects,
    model.settings,
    model.pathname,
    model.recents.entries.map((entry) => entry.path),
  );
  return (
    <div className="flex h-full min-h-0 flex-col items-center py-2">
      <div className="flex flex-col items-center gap-1" data-tour-id="sidebar-tools-collapsed">
        <button
          type="button"
          aria-label="Expand sidebar"
          title="Expand sidebar"
          className={railButton(false)}
          onClick={onExpand}
        >
          <PanelLeftOpen className="size-5" aria-hidden />
        </button>
        {controls.map((control) => {
          const label = control.badge ? `${control.label} ${control.badge}` : control.label;
          return (
            <button
              key={control.key}
              type="button"
              aria-label={label}
              title={label}
              data-tour-id={control.tourId}
              aria-current={control.active ? "page" : undefined}
              className={railButton(control.active)}
              onClick={control.onSelect}
            >
              <control.icon className="size-5" aria-hidden />
              {control.badge && (
                <span className="absolute right-0.5 top-0.5 size-1.5 rounded-full bg-amber-500" aria-hidden />
              )}
            </button>
          );
        })}
        <button
          type="button"
          aria-label="Create new project"
          title="Create new project"
          className={railButton(false)}
          onClick={() => model.setNewProjectOpen(true)}
        >
          <Plus className="size-5" aria-hidden />
        </button>
      </div>
      <div className="my-2 h-px w-8 bg-line" role="separator" />
      <div className="no-scrollbar flex min-h-0 w-full flex-1 flex-col items-center gap-1.5 overflow-y-auto overflow-x-hidden pt-1">
        {projects.map((project) => {
          const appearance = readProjectAppearance(project.metadata);
          const active = activeProjectId === project.id || model.pathname.startsWith(`/projects/${project.id}`);
          return (
            <button
              key={project.id}
              type="button"
              aria-label={project.name}
              title={project.name}
              aria-current={active ? "page" : undefined}
              className={cx("relative rounded-lg p-0.5", active && "ring-2 ring-accent")}
              onClick={() => openProjectOverview(model.navigate, project.id)}
            >
              <ProjectIcon icon={appearance.icon} color={appearance.color} effect={appearance.effect} size="sm" />
              {appearance.favorite && (
                <Star
                  className="absolute -right-0.5 -top-0.5 size-3 text-amber-500"
                  fill="currentColor"
                  aria-label="Favorite"
                />
              )}
            </button>
          );
        })}
      </div>
      <div className="pt-2">
        <RailAccountButton account={account} />
      </div>
    </div>
  );
}
