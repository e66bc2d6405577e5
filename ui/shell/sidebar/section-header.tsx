// The header of a sidebar section: a toggle with the section's name and room
// for the section's own buttons.
import type { ReactNode } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";

export function SectionHeader({
  title,
  open,
  onToggle,
  children,
}: {
  title: string;
  open: boolean;
  onToggle: () => void;
  children?: ReactNode;
}) {
  const Icon = open ? ChevronDown : ChevronRight;
  return (
    <div className="flex h-7 items-center gap-1 px-1">
      <button
        type="button"
        aria-expanded={open}
        className="flex min-w-0 flex-1 items-center gap-1 rounded px-1 text-[11px] font-semibold uppercase tracking-wider text-fg-subtle hover:text-fg"
        onClick={onToggle}
      >
        <Icon className="size-3" aria-hidden />
        {title}
      </button>
      {children}
    </div>
  );
}

export const sectionButtonClasses =
  "flex size-6 shrink-0 items-center justify-center rounded-md text-fg-subtle hover:bg-surface-muted hover:text-fg";
