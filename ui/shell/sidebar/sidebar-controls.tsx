// The quick controls of the sidebar: Search, New Chat, Zivezed and History,
// drawn as full rows in the pane and as icon buttons in the rail.
import type { ComponentType } from "react";
import { Compass, History, MessageSquarePlus, Search } from "lucide-react";
import { cx } from "../../components";
import { useAppStore } from "../../stores";
import { projectIdFromSearch } from "../../routing";
import { openInsightsHub, openShellPage } from "../../routing/project-navigation";
import { useSidebarModel, type SidebarModel } from "./sidebar-model";

export interface SidebarControl {
  key: string;
  label: string;
  icon: ComponentType<{ className?: string; "aria-hidden"?: boolean }>;
  badge?: string;
  tourId?: string;
  active: boolean;
  onSelect: () => void;
}

// The project Zivezed opens: the hub's own on its pages, else the active one,
// else the hub's last, else the first in the sidebar.
function zivezedTarget(
  model: SidebarModel,
  activeProjectId: string | null,
  hubProjectId: string | null,
): string | null {
  if (model.pathname.startsWith("/insights")) return projectIdFromSearch(model.searchStr) ?? null;
  return activeProjectId ?? hubProjectId ?? model.projects[0]?.id ?? null;
}

export function useSidebarControls(): SidebarControl[] {
  const model = useSidebarModel();
  const activeProjectId = useAppStore((state) => state.activeProjectId);
  const hubProjectId = useAppStore((state) => state.insightsHubProjectId);
  const { pathname, navigate } = model;
  return [
    {
      key: "search",
      label: "Search",
      icon: Search,
      active: pathname === "/search",
      onSelect: () => openShellPage(navigate, "search"),
    },
    {
      key: "new-chat",
      label: "New Chat",
      icon: MessageSquarePlus,
      tourId: "sidebar-new-chat",
      active: pathname.startsWith("/assistant"),
      onSelect: () => openShellPage(navigate, "assistant"),
    },
    {
      key: "zivezed",
      label: "Zivezed",
      badge: "Beta",
      icon: Compass,
      tourId: "sidebar-focus",
      active: pathname.startsWith("/insights"),
      onSelect: () => openInsightsHub(navigate, zivezedTarget(model, activeProjectId, hubProjectId)),
    },
    {
      key: "history",
      label: "History",
      icon: History,
      active: pathname === "/history",
      onSelect: () => openShellPage(navigate, "history"),
    },
  ];
}

export const paneRowClasses = (active: boolean) =>
  cx(
    "flex h-8 w-full items-center gap-2.5 rounded-lg px-2 text-sm transition-colors",
    active ? "bg-accent/12 font-medium text-fg" : "text-fg-muted hover:bg-surface-muted hover:text-fg",
  );

export function ControlsSection() {
  const controls = useSidebarControls();
  return (
    <nav aria-label="Quick controls" data-tour-id="sidebar-tools" className="space-y-0.5">
      {controls.map((control) => (
        <button
          key={control.key}
          type="button"
          aria-current={control.active ? "page" : undefined}
          data-tour-id={control.tourId}
          className={paneRowClasses(control.active)}
          onClick={control.onSelect}
        >
          <control.icon className="size-4 shrink-0" aria-hidden />
          <span className="flex-1 text-left">{control.label}</span>
          {control.badge && (
            <span className="rounded bg-amber-500/15 px-1.5 text-[10px] font-semibold uppercase leading-4 text-amber-600 dark:text-amber-400">
              {control.badge}
            </span>
          )}
        </button>
      ))}
    </nav>
  );
}
