// The expanded sidebar: a sticky header with the product mark, the sections in
// the user's order with a divider between them, and the account footer.
import { Fragment } from "react";
import { Link } from "@tanstack/react-router";
import { PanelLeftClose } from "lucide-react";
import { productLogoPath } from "../../components";
import { WaypointsSection } from "../waypoints/waypoints-section";
import { AccountFooter, type AccountState } from "./account-menu";
import { ProjectsSection } from "./projects-section";
import { RecentsSection } from "./recents-section";
import { ControlsSection } from "./sidebar-controls";
import { useSidebarModel } from "./sidebar-model";

export const logoPath = productLogoPath;

const sectionViews = {
  controls: ControlsSection,
  waypoints: WaypointsSection,
  projects: ProjectsSection,
  recents: RecentsSection,
} as const;

export function SidebarPane({
  account,
  onCollapse,
  collapseLabel,
}: {
  account: AccountState;
  onCollapse: () => void;
  collapseLabel: string;
}) {
  const model = useSidebarModel();
  const sections = model.settings.sectionOrder.filter((section) => section in sectionViews);
  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="sticky top-0 z-10 flex h-12 shrink-0 items-center gap-2 border-b border-line bg-surface px-3">
        <Link to="/home" aria-label="Go to home" className="flex min-w-0 flex-1 items-center gap-2 rounded-md">
          <img src={logoPath} alt="" width={24} height={24} className="size-6 shrink-0 rounded-md" />
          <span className="truncate text-[15px] font-semibold tracking-tight text-fg">Tavorin</span>
        </Link>
        <button
          type="button"
          aria-label={collapseLabel}
          title={collapseLabel}
          className="flex size-7 items-center justify-center rounded-md text-fg-muted hover:bg-surface-muted hover:text-fg"
          onClick={onCollapse}
        >
          <PanelLeftClose className="size-4" aria-hidden />
        </button>
      </header>
      <div className="thin-scrollbar min-h-0 flex-1 overflow-y-auto overflow-x-hidden px-2 py-2">
        {sections.map((section, index) => {
          const View = sectionViews[section];
          return (
            <Fragment key={section}>
              {index > 0 && <div className="mx-2 my-2 h-px bg-line" role="separator" />}
              <View />
            </Fragment>
          );
        })}
      </div>
      <AccountFooter account={account} />
    </div>
  );
}
