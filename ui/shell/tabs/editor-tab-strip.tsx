// The tab strip of the title bar: one button per open page, in store order,
// scrolling sideways without a visible scrollbar. Tabs are reordered by
// dragging; a drag starts only after 6 pixels, so a click still activates.
import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, horizontalListSortingStrategy, useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { X } from "lucide-react";
import { cx } from "../../components";
import { useAppStore, type EditorTab } from "../../stores";
import { activateEditorTab, closeEditorTab, type ShellNavigate } from "../../routing";
import { EditorTabIcon } from "./editor-tab-icon";

function EditorTabButton({ tab, active, navigate }: { tab: EditorTab; active: boolean; navigate: ShellNavigate }) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: tab.id });
  return (
    <div
      ref={setNodeRef}
      {...attributes}
      {...listeners}
      role="tab"
      aria-selected={active}
      title={tab.title}
      data-window-drag-disabled="true"
      style={{ transform: CSS.Translate.toString(transform), transition }}
      onClick={() => activateEditorTab(tab, navigate)}
      className={cx(
        "group relative flex h-8 min-w-[9rem] max-w-[14rem] shrink-0 cursor-default items-center gap-2 rounded-md pl-2.5 pr-1 text-xs",
        active ? "bg-surface text-fg shadow-sm" : "text-fg-muted hover:bg-surface-muted hover:text-fg",
        isDragging && "z-10 opacity-80",
      )}
    >
      <EditorTabIcon type={tab.type} />
      <span className="min-w-0 flex-1 truncate">{tab.title}</span>
      <button
        type="button"
        aria-label={`Close ${tab.title}`}
        className="rounded p-0.5 opacity-60 hover:bg-surface-raised hover:opacity-100"
        onPointerDown={(event) => event.stopPropagation()}
        onClick={(event) => {
          event.stopPropagation();
          closeEditorTab(tab.id, navigate);
        }}
      >
        <X className="size-3" aria-hidden />
      </button>
      {active && <span className="absolute inset-x-2 bottom-0 h-0.5 rounded-full bg-accent" aria-hidden />}
    </div>
  );
}

export function EditorTabStrip({ navigate }: { navigate: ShellNavigate }) {
  const tabs = useAppStore((state) => state.editorTabs);
  const activeId = useAppStore((state) => state.activeEditorTabId);
  const reorder = useAppStore((state) => state.reorderEditorTabs);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 6 } }));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (over) reorder(String(active.id), String(over.id));
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={tabs.map((tab) => tab.id)} strategy={horizontalListSortingStrategy}>
        <div role="tablist" aria-label="Open pages" className="no-scrollbar flex min-w-0 items-center gap-1 overflow-x-auto">
          {tabs.map((tab) => (
            <EditorTabButton key={tab.id} tab={tab} active={tab.id === activeId} navigate={navigate} />
          ))}
        </div>
      </SortableContext>
    </DndContext>
  );
}
