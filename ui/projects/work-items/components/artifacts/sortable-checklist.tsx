// A list of fields, each with a checkbox, reordered by dragging its handle
// (8 px before a drag starts). Card Fields and Work Item Fields use it; a
// locked field is always checked.
import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, arrayMove, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical } from "lucide-react";

export interface ChecklistItem {
  id: string;
  label: string;
  checked: boolean;
  locked?: boolean;
}

function Entry({ item, onToggle }: { item: ChecklistItem; onToggle(checked: boolean): void }) {
  const sortable = useSortable({ id: item.id });
  return (
    <li
      ref={sortable.setNodeRef}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      className="flex items-center gap-2 rounded px-1 py-1 text-sm hover:bg-surface-muted"
    >
      <button
        type="button"
        {...sortable.attributes}
        {...sortable.listeners}
        aria-label={`Reorder ${item.label}`}
        className="cursor-grab text-fg-subtle"
      >
        <GripVertical className="size-3.5" aria-hidden />
      </button>
      <label className="flex flex-1 items-center gap-2">
        <input
          type="checkbox"
          checked={item.checked || item.locked === true}
          disabled={item.locked}
          onChange={(event) => onToggle(event.target.checked)}
        />
        {item.label}
      </label>
    </li>
  );
}

export function SortableChecklist({
  items,
  onToggle,
  onReorder,
  label,
}: {
  items: readonly ChecklistItem[];
  label: string;
  onToggle(id: string, checked: boolean): void;
  onReorder(ids: string[]): void;
}) {
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const ids = items.map((item) => item.id);
  const onDragEnd = (event: DragEndEvent) => {
    if (!event.over || event.active.id === event.over.id) return;
    onReorder(arrayMove(ids, ids.indexOf(String(event.active.id)), ids.indexOf(String(event.over.id))));
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        <ul aria-label={label} className="flex flex-col">
          {items.map((item) => (
            <Entry key={item.id} item={item} onToggle={(checked) => onToggle(item.id, checked)} />
          ))}
        </ul>
      </SortableContext>
    </DndContext>
  );
}
