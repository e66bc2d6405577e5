// The work-item table: configurable columns that move by dragging a header
// onto another and resize by dragging a header's right edge, and rows that
// move by dragging (8 px before a drag starts; not while a write is pending).
// A moved row renumbers the items whose position differs from their sortOrder.
import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import {
  SortableContext,
  arrayMove,
  horizontalListSortingStrategy,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useMemo, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent } from "react";
import { GrowingListLookahead, useGrowingList } from "../../../../components";
import type { Task } from "../../../../data";
import type { ActionItem } from "../../../../workspace/work-items/artifacts";
import { planRowMove } from "../../services/sort-order";
import {
  columnWidth,
  resizedWidth,
  tableCell,
  tableCellContext,
  tableFieldLabel,
} from "../../services/work-item-table-fields";

export interface WorkItemTableProps {
  items: readonly Task[];
  // Every item of the kind, ascending sortOrder: the list a row move renumbers.
  allOfKind: readonly Task[];
  artifacts: readonly ActionItem[];
  columns: readonly string[];
  widths?: Record<string, number>;
  busy: boolean;
  onColumnOrderChange?(order: string[]): void;
  onColumnWidthChange?(id: string, width: number): void;
  onRenumber(updates: { id: string; sortOrder: number }[]): void;
  onOpen(task: Task): void;
}

function HeaderCell({ id, width, onResize }: { id: string; width: number; onResize?(width: number): void }) {
  const sortable = useSortable({ id: `column:${id}`, data: { type: "column" } });
  const start = useRef<{ x: number; width: number } | null>(null);
  const resize = (event: ReactPointerEvent<HTMLSpanElement>) => {
    event.stopPropagation();
    event.preventDefault();
    start.current = { x: event.clientX, width };
    const move = (next: PointerEvent) =>
      start.current && onResize?.(resizedWidth(start.current.width, next.clientX - start.current.x));
    const up = () => {
      start.current = null;
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  const style: CSSProperties = {
    width,
    minWidth: width,
    transform: CSS.Translate.toString(sortable.transform),
    transition: sortable.transition,
  };
  return (
    <th
      ref={sortable.setNodeRef}
      style={style}
      scope="col"
      className="relative border-b border-line bg-surface-muted px-3 py-2 text-left text-xs font-semibold text-fg-muted select-none"
    >
      <span {...sortable.attributes} {...sortable.listeners} className="block cursor-grab truncate">
        {tableFieldLabel(id)}
      </span>
      <span
        role="separator"
        aria-label={`Resize ${tableFieldLabel(id)}`}
        onPointerDown={resize}
        className="absolute top-0 right-0 h-full w-1.5 cursor-col-resize hover:bg-accent/40"
      />
    </th>
  );
}

function Row({
  task,
  columns,
  widths,
  cell,
  onOpen,
  disabled,
}: {
  task: Task;
  columns: readonly string[];
  widths?: Record<string, number>;
  cell(id: string): string;
  onOpen(): void;
  disabled: boolean;
}) {
  const sortable = useSortable({ id: `row:${task.id}`, data: { type: "row", taskId: task.id }, disabled });
  return (
    <tr
      ref={sortable.setNodeRef}
      {...sortable.attributes}
      {...sortable.listeners}
      onClick={onOpen}
      data-task-id={task.id}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      className="cursor-pointer border-b border-line hover:bg-surface-muted"
    >
      {columns.map((id) => (
        <td key={id} style={{ width: widths?.[id] ?? columnWidth(id, widths) }} className="px-3 py-2 align-top text-sm">
          {id === "task" ? (
            <>
              <span className="font-medium text-fg">{task.title}</span>
              <span className="block text-xs text-fg-subtle">{cell("dependency")}</span>
            </>
          ) : (
            <span className="line-clamp-3 text-fg-muted">{cell(id)}</span>
          )}
        </td>
      ))}
    </tr>
  );
}

export function WorkItemTable(props: WorkItemTableProps) {
  const { items, columns, widths } = props;
  const [localWidths, setLocalWidths] = useState<Record<string, number>>({});
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const width = (id: string) => localWidths[id] ?? columnWidth(id, widths);
  const dragging = useRef(false);
  const context = useMemo(() => tableCellContext(props.artifacts, props.allOfKind), [props.artifacts, props.allOfKind]);
  // Thousands of rows are drawn as the table scrolls down to them.
  const list = useGrowingList(items.length);
  const shown = items.length > list.count ? items.slice(0, list.count) : items;

  function onDragEnd(event: DragEndEvent) {
    setTimeout(() => {
      dragging.current = false;
    }, 0);
    const active = String(event.active.id);
    const over = event.over ? String(event.over.id) : null;
    if (!over || active === over) return;
    if (active.startsWith("column:") && over.startsWith("column:")) {
      const from = columns.indexOf(active.slice(7));
      const to = columns.indexOf(over.slice(7));
      if (from > 0 && to > 0) props.onColumnOrderChange?.(arrayMove([...columns], from, to));
      return;
    }
    if (active.startsWith("row:") && over.startsWith("row:") && !props.busy) {
      const updates = planRowMove(props.allOfKind, active.slice(4), over.slice(4));
      if (updates.length) props.onRenumber(updates);
    }
  }

  return (
    <div className="overflow-auto rounded-lg border border-line">
      <DndContext
        sensors={sensors}
        collisionDetection={closestCenter}
        onDragStart={() => {
          dragging.current = true;
        }}
        onDragEnd={onDragEnd}
        onDragCancel={() => {
          dragging.current = false;
        }}
      >
        <table
          className="table-fixed border-collapse"
          style={{ width: columns.reduce((sum, id) => sum + width(id), 0) }}
        >
          <thead>
            <SortableContext items={columns.map((id) => `column:${id}`)} strategy={horizontalListSortingStrategy}>
              <tr>
                {columns.map((id) => (
                  <HeaderCell
                    key={id}
                    id={id}
                    width={width(id)}
                    onResize={(next) => {
                      setLocalWidths((current) => ({ ...current, [id]: next }));
                      props.onColumnWidthChange?.(id, next);
                    }}
                  />
                ))}
              </tr>
            </SortableContext>
          </thead>
          <SortableContext items={shown.map((task) => `row:${task.id}`)} strategy={verticalListSortingStrategy}>
            <tbody>
              {shown.map((task) => (
                <Row
                  key={task.id}
                  task={task}
                  columns={columns}
                  widths={{ ...widths, ...localWidths }}
                  disabled={props.busy}
                  cell={(id) => tableCell(id, task, context)}
                  onOpen={() => {
                    if (!dragging.current) props.onOpen(task);
                  }}
                />
              ))}
              {list.hasMore && (
                <tr aria-hidden data-growing-list-marker>
                  <td colSpan={columns.length} className="relative h-0 p-0">
                    <GrowingListLookahead list={list} />
                  </td>
                </tr>
              )}
            </tbody>
          </SortableContext>
        </table>
      </DndContext>
    </div>
  );
}
