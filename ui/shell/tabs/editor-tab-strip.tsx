// The tab strip of the title bar: one button per open page, in store order,
// scrolling sideways without a visible scrollbar. The active tab is scrolled
// into view, the mouse wheel scrolls the strip, and while tabs are hidden past
// an edge an arrow at that edge reveals them. Tabs are reordered by dragging;
// a drag starts only after 6 pixels, so a click still activates.
import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, horizontalListSortingStrategy, useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useCallback, useEffect, useRef, useState, type ReactNode, type WheelEvent } from "react";
import { ChevronLeft, ChevronRight, X } from "lucide-react";
import { cx } from "../../components";
import { useAppStore, type EditorTab } from "../../stores";
import { activateEditorTab, closeEditorTab, type ShellNavigate } from "../../routing";
import { EditorTabIcon } from "./editor-tab-icon";

function EditorTabButton({ tab, active, navigate }: { tab: EditorTab; active: boolean; navigate: ShellNavigate }) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: tab.id });
  const element = useRef<HTMLDivElement | null>(null);
  const ref = useCallback(
    (node: HTMLDivElement | null) => {
      element.current = node;
      setNodeRef(node);
    },
    [setNodeRef],
  );
  useEffect(() => {
    if (active) element.current?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [active]);
  return (
    <div
      ref={ref}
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
  const { strip, hidden, scrollBy } = useHiddenTabs(tabs.length);
  return (
    <div className="flex min-w-0 items-center">
      {hidden.before && (
        <ScrollArrow label="Show earlier tabs" onClick={() => scrollBy(-1)}>
          <ChevronLeft className="size-3.5" aria-hidden />
        </ScrollArrow>
      )}
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
        <SortableContext items={tabs.map((tab) => tab.id)} strategy={horizontalListSortingStrategy}>
          <div
            ref={strip}
            role="tablist"
            aria-label="Open pages"
            className="no-scrollbar flex min-w-0 items-center gap-1 overflow-x-auto"
            onWheel={(event: WheelEvent<HTMLDivElement>) => {
              if (Math.abs(event.deltaY) > Math.abs(event.deltaX)) event.currentTarget.scrollLeft += event.deltaY;
            }}
          >
            {tabs.map((tab) => (
              <EditorTabButton key={tab.id} tab={tab} active={tab.id === activeId} navigate={navigate} />
            ))}
          </div>
        </SortableContext>
      </DndContext>
      {hidden.after && (
        <ScrollArrow label="Show later tabs" onClick={() => scrollBy(1)}>
          <ChevronRight className="size-3.5" aria-hidden />
        </ScrollArrow>
      )}
    </div>
  );
}

function ScrollArrow({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-window-drag-disabled="true"
      onClick={onClick}
      className="flex size-6 shrink-0 items-center justify-center rounded text-fg-muted hover:bg-surface-muted hover:text-fg"
    >
      {children}
    </button>
  );
}

// Which edges of the strip hide tabs, followed through scrolling, resizing and
// tabs coming and going; a step scrolls by most of the visible width.
function useHiddenTabs(tabCount: number) {
  const strip = useRef<HTMLDivElement | null>(null);
  const [hidden, setHidden] = useState({ before: false, after: false });
  useEffect(() => {
    const element = strip.current;
    if (!element) return;
    const measure = () => {
      const before = element.scrollLeft > 1;
      const after = element.scrollLeft + element.clientWidth < element.scrollWidth - 1;
      setHidden((current) => (current.before === before && current.after === after ? current : { before, after }));
    };
    measure();
    element.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, [tabCount]);
  const scrollBy = (direction: 1 | -1) => {
    const element = strip.current;
    element?.scrollBy?.({ left: direction * Math.max(120, element.clientWidth * 0.8), behavior: "smooth" });
  };
  return { strip, hidden, scrollBy };
}
