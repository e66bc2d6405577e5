// The small rows the project tree is made of: a folder row (link, count, pin
// star, expand button) and a child row (link, pin star), both indented under
// their project. A folder of thousands of entries draws them as the pane
// scrolls towards its end.
import type { ReactNode } from "react";
import { ChevronDown, ChevronRight, Star } from "lucide-react";
import { GrowingListMarker, cx, useGrowingList } from "../../components";

export const rowClasses = (active: boolean) =>
  cx(
    "group flex h-7 min-w-0 items-center gap-1 rounded-md pr-1 text-[13px] transition-colors",
    active ? "bg-accent/12 text-fg" : "text-fg-muted hover:bg-surface-muted hover:text-fg",
  );

export function PinStar({ pinned, label, onToggle }: { pinned: boolean; label: string; onToggle: () => void }) {
  return (
    <button
      type="button"
      aria-label={pinned ? `Remove ${label} from Waypoints` : `Add ${label} to Waypoints`}
      aria-pressed={pinned}
      title={pinned ? "Remove from Waypoints" : "Add to Waypoints"}
      className={cx(
        "flex size-5 shrink-0 items-center justify-center rounded hover:text-amber-500",
        pinned ? "text-amber-500" : "text-fg-subtle opacity-0 group-hover:opacity-100 focus-visible:opacity-100",
      )}
      onClick={(event) => {
        event.stopPropagation();
        onToggle();
      }}
    >
      <Star className="size-3.5" fill={pinned ? "currentColor" : "none"} aria-hidden />
    </button>
  );
}

export function ExpandButton({ open, label, onToggle }: { open: boolean; label: string; onToggle: () => void }) {
  const Icon = open ? ChevronDown : ChevronRight;
  return (
    <button
      type="button"
      aria-label={`${open ? "Collapse" : "Expand"} ${label}`}
      aria-expanded={open}
      className="flex size-5 shrink-0 items-center justify-center rounded text-fg-subtle hover:bg-surface-raised hover:text-fg"
      onClick={(event) => {
        event.stopPropagation();
        onToggle();
      }}
    >
      <Icon className="size-3.5" aria-hidden />
    </button>
  );
}

export interface TreeLinkProps {
  href: string;
  label: string;
  title?: string;
  active: boolean;
  onOpen: () => void;
  icon?: ReactNode;
  children?: ReactNode;
  indent: number;
}

// A link row: a plain click opens the page through `onOpen` (which also sets
// the store); the href keeps the address visible to assistive technology.
export function TreeLink({ href, label, title, active, onOpen, icon, children, indent }: TreeLinkProps) {
  return (
    <div className={rowClasses(active)} style={{ paddingLeft: indent }}>
      {icon}
      <a
        href={href}
        title={title ?? label}
        aria-current={active ? "page" : undefined}
        className="min-w-0 flex-1 truncate"
        onClick={(event) => {
          event.preventDefault();
          onOpen();
        }}
      >
        {label}
      </a>
      {children}
    </div>
  );
}

// About the rows of a folder the pane shows: the tree is drawn beside every
// page, so its first view, and each step after it, draws no more than that.
const treeRowsStep = 40;

// The first rows of a long folder, more as the pane scrolls to them; the row
// at `keptIndex` (the open item) is always among them.
export function GrowingRows<T>({
  items,
  keptIndex,
  row,
}: {
  items: readonly T[];
  keptIndex: number;
  row: (item: T) => ReactNode;
}) {
  const list = useGrowingList(items.length, treeRowsStep);
  const count = Math.max(list.count, keptIndex + 1);
  return (
    <>
      {(count < items.length ? items.slice(0, count) : items).map(row)}
      <GrowingListMarker list={list} />
    </>
  );
}
