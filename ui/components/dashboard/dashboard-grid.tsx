// The grid of card stacks shared by the dashboards: a column count chosen by
// the page (twelve on wide windows, one otherwise), 16-pixel rows, stacks
// sortable by their grip (dragging starts after 6 px) and resizable by three
// handles. A stack being resized cannot be dragged. What a stack shows and
// what its header buttons open is up to the page.
import { useRef, type CSSProperties, type ReactNode } from "react";
import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, rectSortingStrategy, sortableKeyboardCoordinates, useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, Pencil, Plus, Trash2 } from "lucide-react";
import { cx } from "../class-names";
import { moveDashboardStack, type DashboardSizeLimits, type DashboardStack } from "./dashboard-layout";
import { dashboardRowHeight, useStackResize, type ResizeHandle } from "./use-stack-resize";

export interface DashboardGridProps {
  layout: DashboardStack[];
  columns: number;
  onLayoutChange(update: (current: DashboardStack[]) => DashboardStack[]): void;
  renderStack(stack: DashboardStack): ReactNode;
  onAddToStack(stack: DashboardStack): void;
  onEditStack(stack: DashboardStack): void;
  onDeleteStack(stack: DashboardStack): void;
  onStackMoved?(draggedId: string, targetId: string): void;
  onStackResized?(stackId: string): void;
  sizeLimits?: DashboardSizeLimits;
  className?: string;
  tourId?: string;
}

const headerButton = "rounded-md p-1 text-fg-subtle hover:bg-surface-muted hover:text-fg";

const handleLooks: Record<ResizeHandle, { label: string; className: string }> = {
  width: { label: "Resize card stack width", className: "right-0 top-3 bottom-3 w-2 cursor-ew-resize" },
  height: { label: "Resize card stack height", className: "bottom-0 left-3 right-3 h-2 cursor-ns-resize" },
  corner: { label: "Resize card stack", className: "bottom-0 right-0 size-4 cursor-nwse-resize" },
};

interface StackFrameProps extends Omit<
  DashboardGridProps,
  "layout" | "onLayoutChange" | "onStackMoved" | "onStackResized" | "sizeLimits" | "className" | "tourId"
> {
  stack: DashboardStack;
  resizing: boolean;
  resize: ReturnType<typeof useStackResize>;
}

function StackFrame({
  stack,
  columns,
  resizing,
  resize,
  renderStack,
  onAddToStack,
  onEditStack,
  onDeleteStack,
}: StackFrameProps) {
  const sortable = useSortable({ id: stack.id, disabled: resizing });
  const style: CSSProperties = {
    gridColumn: `span ${Math.min(columns, stack.columnSpan)} / span ${Math.min(columns, stack.columnSpan)}`,
    gridRow: `span ${stack.rowSpan} / span ${stack.rowSpan}`,
    transform: CSS.Translate.toString(sortable.transform),
    transition: sortable.transition,
    zIndex: sortable.isDragging ? 20 : undefined,
  };
  return (
    <section
      ref={sortable.setNodeRef}
      style={style}
      aria-label="Card stack"
      data-stack-id={stack.id}
      data-column-span={stack.columnSpan}
      data-row-span={stack.rowSpan}
      className={cx(
        "group/stack relative flex min-h-0 flex-col overflow-hidden rounded-xl border border-line bg-surface shadow-sm",
        sortable.isDragging && "opacity-80 shadow-xl",
        resizing && "ring-2 ring-accent/40",
      )}
    >
      <div
        className={cx(
          "absolute right-2 top-2 z-10 flex items-center gap-0.5 rounded-md bg-surface/90 transition-opacity group-hover/stack:opacity-100 focus-within:opacity-100",
          stack.cards.length > 1 ? "opacity-100" : "opacity-60",
        )}
      >
        <button
          type="button"
          aria-label="Add to card stack"
          title="Add to card stack"
          className={headerButton}
          onClick={() => onAddToStack(stack)}
        >
          <Plus className="size-3.5" aria-hidden />
        </button>
        <button
          type="button"
          aria-label="Edit card stack"
          title="Edit card stack"
          className={headerButton}
          onClick={() => onEditStack(stack)}
        >
          <Pencil className="size-3.5" aria-hidden />
        </button>
        <button
          type="button"
          aria-label="Delete card stack"
          title="Delete card stack"
          className={headerButton}
          onClick={() => onDeleteStack(stack)}
        >
          <Trash2 className="size-3.5" aria-hidden />
        </button>
        <button
          type="button"
          aria-label="Drag to move"
          title="Drag to move"
          className={cx(headerButton, "cursor-grab touch-none active:cursor-grabbing")}
          {...sortable.attributes}
          {...sortable.listeners}
        >
          <GripVertical className="size-3.5" aria-hidden />
        </button>
      </div>
      <div className="flex min-h-0 flex-1 flex-col">{renderStack(stack)}</div>
      {(Object.keys(handleLooks) as ResizeHandle[]).map((handle) => (
        <div
          key={handle}
          role="separator"
          aria-label={handleLooks[handle].label}
          className={cx("absolute z-10 touch-none", handleLooks[handle].className)}
          onPointerDown={(event) => resize.begin(event, stack, handle)}
          onPointerMove={resize.move}
          onPointerUp={resize.end}
          onPointerCancel={resize.end}
        />
      ))}
    </section>
  );
}

export function DashboardGrid(props: DashboardGridProps) {
  const { layout, columns, onLayoutChange, onStackMoved, onStackResized } = props;
  const gridRef = useRef<HTMLDivElement>(null);
  const resize = useStackResize(gridRef, columns, onLayoutChange, onStackResized, props.sizeLimits);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const draggedId = String(active.id);
    const targetId = String(over.id);
    onLayoutChange((current) => moveDashboardStack(current, draggedId, targetId));
    onStackMoved?.(draggedId, targetId);
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={layout.map((stack) => stack.id)} strategy={rectSortingStrategy}>
        <div
          ref={gridRef}
          data-tour-id={props.tourId}
          data-columns={columns}
          className={cx("grid gap-4", props.className)}
          style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`, gridAutoRows: `${dashboardRowHeight}px` }}
        >
          {layout.map((stack) => (
            <StackFrame
              key={stack.id}
              {...props}
              stack={stack}
              resizing={resize.resizingId === stack.id}
              resize={resize}
            />
          ))}
        </div>
      </SortableContext>
    </DndContext>
  );
}
