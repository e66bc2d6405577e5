// The knowledge list: one row per item with its kind, its age and its buttons.
// Rows are dragged by their handle once the pointer has moved 8 pixels;
// dropping a row on another moves it to that place. While searching the list
// is filtered and reordering is off.
import { memo, type ReactNode } from "react";
import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import {
  AudioLines,
  FileImage,
  FileSpreadsheet,
  FileText,
  GripVertical,
  NotebookText,
  Presentation,
  type LucideIcon,
} from "lucide-react";
import { GrowingListLookahead, cx, useGrowingList } from "../../components";
import { itemKindLabel, relativeTime, type KnowledgeItem } from "../services/knowledge-items";

const iconGroups: [readonly string[], LucideIcon][] = [
  [["png", "jpg"], FileImage],
  [["xlsx", "xls", "csv", "ods", "numbers"], FileSpreadsheet],
  [["pptx", "ppt", "odp", "key"], Presentation],
];

function itemIcon(item: KnowledgeItem): LucideIcon {
  if (item.itemType === "note") return NotebookText;
  if (item.itemType === "meeting_notes") return AudioLines;
  return iconGroups.find(([kinds]) => kinds.includes(item.document.kind))?.[1] ?? FileText;
}

// About the rows the list's pane shows in a full-height window.
export const knowledgeListStep = 30;

// The keys after `dragged` is dropped on `target`.
export function movedKeys(keys: readonly string[], dragged: string, target: string): string[] {
  const from = keys.indexOf(dragged);
  const to = keys.indexOf(target);
  if (from < 0 || to < 0 || from === to) return [...keys];
  const next = [...keys];
  next.splice(from, 1);
  next.splice(to, 0, dragged);
  return next;
}

interface RowProps {
  item: KnowledgeItem;
  selected: boolean;
  sortable: boolean;
  onSelect: (item: KnowledgeItem) => void;
  buttonsFor: (item: KnowledgeItem) => ReactNode;
}

// What a row shows besides its handle. The drag library renders every sortable
// again each time one registers or is measured (a step of the growing list
// mounting a screenful of rows), and this part has no need to follow it.
const RowContent = memo(function RowContent({ item, onSelect, buttonsFor }: Omit<RowProps, "selected" | "sortable">) {
  const Icon = itemIcon(item);
  return (
    <>
      <button type="button" className="flex min-w-0 flex-1 items-center gap-2 text-left" onClick={() => onSelect(item)}>
        <Icon size={16} className="shrink-0 text-fg-muted" />
        <span className="min-w-0">
          <span className="block truncate text-sm font-medium">{item.name}</span>
          <span className="block truncate text-xs text-fg-muted">
            {itemKindLabel(item)} · Updated {relativeTime(item.updatedAt)}
          </span>
        </span>
      </button>
      {buttonsFor(item)}
    </>
  );
});

// Memoised so that a step of the growing list draws only the rows it adds.
const Row = memo(function Row({ item, selected, sortable, onSelect, buttonsFor }: RowProps) {
  const drag = useSortable({ id: item.key, disabled: !sortable });
  return (
    <li
      ref={drag.setNodeRef}
      style={{ transform: CSS.Transform.toString(drag.transform), transition: drag.transition }}
      data-item-key={item.key}
      data-item-name={item.name}
      className={cx(
        "group flex items-center gap-1 rounded-md px-1 py-1.5",
        selected ? "bg-accent/10" : "hover:bg-surface-muted",
        drag.isDragging && "relative z-10 bg-surface shadow-lg",
      )}
    >
      <button
        type="button"
        className={cx(
          "rounded p-0.5 text-fg-subtle",
          sortable ? "cursor-grab hover:text-fg" : "cursor-not-allowed opacity-40",
        )}
        aria-label="Drag to reorder"
        title={sortable ? "Drag to reorder" : "Clear search to reorder"}
        {...drag.attributes}
        {...drag.listeners}
      >
        <GripVertical size={14} />
      </button>
      <RowContent item={item} onSelect={onSelect} buttonsFor={buttonsFor} />
    </li>
  );
});

export function KnowledgeItemList({
  items,
  selectedKey,
  sortable,
  onSelect,
  onReorder,
  buttonsFor,
}: {
  items: readonly KnowledgeItem[];
  selectedKey: string | null;
  sortable: boolean;
  onSelect: (item: KnowledgeItem) => void;
  onReorder: (dragged: string, target: string) => void;
  buttonsFor: (item: KnowledgeItem) => ReactNode;
}) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = (event: DragEndEvent) => {
    if (event.over && event.active.id !== event.over.id) onReorder(String(event.active.id), String(event.over.id));
  };
  // Thousands of notes are drawn as the list scrolls; the selected one always is.
  // Each row is a sortable with its own buttons, so a step is about what the
  // pane shows: the first view draws no more, and each later step is short.
  const list = useGrowingList(items.length, knowledgeListStep);
  const selectedIndex = selectedKey === null ? -1 : items.findIndex((item) => item.key === selectedKey);
  const count = Math.max(list.count, selectedIndex + 1);
  const shown = count < items.length ? items.slice(0, count) : items;
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext
        items={shown.map((item) => item.key)}
        strategy={verticalListSortingStrategy}
        disabled={!sortable}
      >
        <ul className="flex min-h-0 flex-col gap-0.5 overflow-auto" aria-label="Knowledge items">
          {shown.map((item) => (
            <Row
              key={item.key}
              item={item}
              selected={item.key === selectedKey}
              sortable={sortable}
              onSelect={onSelect}
              buttonsFor={buttonsFor}
            />
          ))}
          {count < items.length && (
            <li aria-hidden data-growing-list-marker className="relative h-0 shrink-0">
              <GrowingListLookahead list={list} />
            </li>
          )}
        </ul>
      </SortableContext>
    </DndContext>
  );
}
