// The rows of the waypoint tree: folders (badge, name renamed in place, menu,
// drag handle), favourite projects and pinned pages, each a drop target.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useDraggable, useDroppable } from "@dnd-kit/core";
import { ChevronDown, ChevronRight, GripVertical, MoreHorizontal, X } from "lucide-react";
import { cx, ProjectIcon } from "../../components";
import {
  type WaypointFolder,
  type WaypointLayoutEntry,
  waypointEntryDragId,
  type WaypointMoveTarget,
} from "../../data";
import { dropIntoPrefix, entryDropPrefix, folderChildrenPrefix } from "./waypoint-drag";

export const indentStep = 8;

export function DropLine({
  target,
  dragId,
  side,
}: {
  target: WaypointMoveTarget | null;
  dragId: string;
  side: "before" | "after";
}) {
  if (!target || target.type !== side || target.targetId !== dragId) return null;
  return (
    <div
      className={cx(
        "pointer-events-none absolute inset-x-1 h-0.5 rounded bg-accent",
        side === "before" ? "-top-px" : "-bottom-px",
      )}
    />
  );
}

// An entry's row: droppable for before/after, with a drag handle.
export function EntryShell({
  entry,
  depth,
  label,
  target,
  children,
}: {
  entry: WaypointLayoutEntry;
  depth: number;
  label: string;
  target: WaypointMoveTarget | null;
  children: (handle: ReactNode) => ReactNode;
}) {
  const dragId = waypointEntryDragId(entry);
  const draggable = useDraggable({ id: dragId, data: { label } });
  // A folder takes drops only into itself (its row and its contents).
  const droppable = useDroppable({ id: `${entryDropPrefix}${dragId}`, disabled: entry.type === "folder" });
  const handle = (
    <button
      type="button"
      aria-label={`Drag ${label}`}
      className="flex size-5 shrink-0 cursor-grab touch-none items-center justify-center rounded text-fg-subtle opacity-0 hover:bg-surface-raised group-hover:opacity-100 focus-visible:opacity-100"
      ref={draggable.setActivatorNodeRef}
      {...draggable.attributes}
      {...draggable.listeners}
    >
      <GripVertical className="size-3.5" aria-hidden />
    </button>
  );
  return (
    <div
      ref={(node) => {
        draggable.setNodeRef(node);
        droppable.setNodeRef(node);
      }}
      className={cx("relative", draggable.isDragging && "opacity-40")}
      data-depth={depth}
    >
      <DropLine target={target} dragId={dragId} side="before" />
      {children(handle)}
      <DropLine target={target} dragId={dragId} side="after" />
    </div>
  );
}

export const entryRowClasses = (active: boolean, dimmed = false) =>
  cx(
    "group flex h-8 items-center gap-1.5 rounded-lg pl-1 pr-1 text-sm transition-colors",
    active ? "bg-accent/12 font-medium text-fg" : "text-fg-muted hover:bg-surface-muted hover:text-fg",
    dimmed && "opacity-60",
  );

export function RemoveButton({ label, onRemove }: { label: string; onRemove: () => void }) {
  return (
    <button
      type="button"
      aria-label={`Remove ${label} from Waypoints`}
      className="flex size-5 shrink-0 items-center justify-center rounded text-fg-subtle opacity-0 hover:bg-surface-raised hover:text-fg group-hover:opacity-100 focus-visible:opacity-100"
      onClick={(event) => {
        event.stopPropagation();
        onRemove();
      }}
    >
      <X className="size-3.5" aria-hidden />
    </button>
  );
}

export interface FolderActions {
  toggleOpen: () => void;
  rename: (name: string) => void;
  newSubfolder: () => void;
  editAppearance: () => void;
  remove: () => void;
}

function FolderName({
  name,
  editing,
  onCommit,
  onCancel,
  onStartEditing,
}: {
  name: string;
  editing: boolean;
  onCommit: (name: string) => void;
  onCancel: () => void;
  onStartEditing: () => void;
}) {
  const field = useRef<HTMLInputElement>(null);
  const [value, setValue] = useState(name);
  const settled = useRef(false);
  useEffect(() => {
    if (!editing) return;
    setValue(name);
    settled.current = false;
    requestAnimationFrame(() => field.current?.select());
  }, [editing, name]);
  if (!editing) {
    return (
      <span className="min-w-0 flex-1 truncate" onDoubleClick={onStartEditing} title={name}>
        {name}
      </span>
    );
  }
  const settle = (commit: boolean) => {
    if (settled.current) return;
    settled.current = true;
    if (commit) onCommit(value);
    else onCancel();
  };
  return (
    <input
      ref={field}
      aria-label="Folder name"
      value={value}
      autoFocus
      className="min-w-0 flex-1 rounded border border-accent bg-surface px-1 text-sm text-fg outline-none"
      onChange={(event) => setValue(event.target.value)}
      onBlur={() => settle(true)}
      onKeyDown={(event) => {
        if (event.key === "Enter") settle(true);
        if (event.key === "Escape") settle(false);
      }}
    />
  );
}

function FolderMenu({ name, actions, onRename }: { name: string; actions: FolderActions; onRename: () => void }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => !root.current?.contains(event.target as Node) && setOpen(false);
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open]);
  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  const item = "block w-full rounded px-2 py-1.5 text-left text-sm text-fg hover:bg-surface-muted";
  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-label={`Folder settings for ${name}`}
        aria-haspopup="menu"
        aria-expanded={open}
        className="flex size-5 shrink-0 items-center justify-center rounded text-fg-subtle opacity-0 hover:bg-surface-raised group-hover:opacity-100 focus-visible:opacity-100 aria-expanded:opacity-100"
        onClick={() => setOpen(!open)}
      >
        <MoreHorizontal className="size-3.5" aria-hidden />
      </button>
      {open && (
        <div
          role="menu"
          className="absolute right-0 top-full z-30 mt-1 w-40 rounded-lg border border-line bg-surface p-1 shadow-xl"
        >
          <button type="button" role="menuitem" className={item} onClick={choose(onRename)}>
            Rename
          </button>
          <button type="button" role="menuitem" className={item} onClick={choose(actions.newSubfolder)}>
            New subfolder
          </button>
          <button type="button" role="menuitem" className={item} onClick={choose(actions.editAppearance)}>
            Icon &amp; color
          </button>
          <button type="button" role="menuitem" className={cx(item, "text-rose-600")} onClick={choose(actions.remove)}>
            Delete folder
          </button>
        </div>
      )}
    </div>
  );
}

export function FolderRow({
  folder,
  open,
  renaming,
  setRenaming,
  actions,
  handle,
}: {
  folder: WaypointFolder;
  open: boolean;
  renaming: boolean;
  setRenaming: (on: boolean) => void;
  actions: FolderActions;
  handle: ReactNode;
}) {
  const dropInto = useDroppable({ id: `${dropIntoPrefix}${folder.id}` });
  const Chevron = open ? ChevronDown : ChevronRight;
  return (
    <div
      ref={dropInto.setNodeRef}
      className={cx(entryRowClasses(false), dropInto.isOver && "bg-accent/10 ring-1 ring-accent/40")}
    >
      <button
        type="button"
        aria-label={open ? "Collapse folder" : "Expand folder"}
        aria-expanded={open}
        className="relative flex shrink-0 items-center justify-center"
        onClick={actions.toggleOpen}
      >
        <ProjectIcon icon={folder.icon} color={folder.color} size="xs" className="group-hover:invisible" />
        <Chevron className="invisible absolute size-4 group-hover:visible" aria-hidden />
      </button>
      <FolderName
        name={folder.name}
        editing={renaming}
        onStartEditing={() => setRenaming(true)}
        onCommit={(name) => {
          setRenaming(false);
          actions.rename(name);
        }}
        onCancel={() => setRenaming(false)}
      />
      <FolderMenu name={folder.name} actions={actions} onRename={() => setRenaming(true)} />
      {handle}
    </div>
  );
}

export function FolderChildren({
  folderId,
  empty,
  children,
}: {
  folderId: string;
  empty: boolean;
  children: ReactNode;
}) {
  const droppable = useDroppable({ id: `${folderChildrenPrefix}${folderId}` });
  return (
    <div
      ref={droppable.setNodeRef}
      className={cx("min-h-6 rounded-md", droppable.isOver && "bg-accent/5")}
      style={{ paddingLeft: indentStep }}
    >
      {empty ? <p className="px-2 py-1 text-xs text-fg-subtle">Drop waypoints here</p> : children}
    </div>
  );
}
