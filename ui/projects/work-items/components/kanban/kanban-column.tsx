// One stack of a kanban board: colour bar, title (double-click to rename),
// task count, Hide, Remove for custom stacks, a drag handle, its cards and an
// "Add Task" button. The whole stack is a drop target, so an empty stack takes
// cards too. A long stack draws its cards as the reader scrolls down to them.
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Check, EyeOff, GripHorizontal, Plus, Trash2, X } from "lucide-react";
import { useState } from "react";
import { GrowingListMarker, useGrowingList } from "../../../../components";
import type { Task } from "../../../../data";
import type { CardFieldId } from "../../services/kanban-card-fields";
import type { KanbanColumn } from "../../../../workspace/work-items/kanban-columns";
import { KanbanCard } from "./kanban-card";
import { stackBackground, stackColorHex } from "../../../../workspace/work-items/stack-colors";

// A stack draws this many cards at first and this many more at each step:
// with its usual fields shown, a screen's height of cards and the look-ahead
// below it. A board of several stacks of thousands so draws about as many
// cards before its first paint as a small project's whole board, not a
// hundred per stack.
export const kanbanStackStep = 20;

export interface KanbanColumnViewProps {
  column: KanbanColumn;
  tasks: readonly Task[];
  fields: readonly CardFieldId[];
  onRegister: boolean;
  readOnly: boolean;
  onRename(title: string): void;
  onHide(): void;
  onRemove(): void;
  onAddTask(): void;
  onOpenTask(task: Task): void;
}

export function KanbanColumnView(props: KanbanColumnViewProps) {
  const { column, tasks, readOnly } = props;
  const sortable = useSortable({
    id: `column:${column.id}`,
    data: { type: "column", columnId: column.id },
    disabled: readOnly,
  });
  const [editing, setEditing] = useState<string | null>(null);
  const list = useGrowingList(tasks.length, kanbanStackStep);
  const shown = tasks.length > list.count ? tasks.slice(0, list.count) : tasks;
  const save = () => {
    const title = editing?.trim();
    if (title) props.onRename(title);
    setEditing(null);
  };
  return (
    <section
      ref={sortable.setNodeRef}
      aria-label={`${column.title} stack`}
      data-column-id={column.id}
      style={{
        transform: CSS.Translate.toString(sortable.transform),
        transition: sortable.transition,
        background: stackBackground(column.color),
      }}
      className={`group flex w-[17.5rem] shrink-0 flex-col rounded-lg border border-line ${sortable.isDragging ? "opacity-60" : ""}`}
    >
      <div className="h-1 rounded-t-lg" style={{ background: stackColorHex(column.color) }} />
      <header className="flex items-center gap-1 px-3 py-2">
        {editing !== null ? (
          <form
            className="flex min-w-0 flex-1 items-center gap-1"
            onSubmit={(event) => {
              event.preventDefault();
              save();
            }}
          >
            <input
              autoFocus
              value={editing}
              aria-label="Stack name"
              onChange={(event) => setEditing(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Escape") setEditing(null);
              }}
              className="h-7 min-w-0 flex-1 rounded border border-line bg-surface px-2 text-sm text-fg"
            />
            <button type="submit" aria-label="Save stack name" className="rounded p-1 hover:bg-surface-muted">
              <Check className="size-3.5" aria-hidden />
            </button>
            <button
              type="button"
              aria-label="Cancel rename"
              onClick={() => setEditing(null)}
              className="rounded p-1 hover:bg-surface-muted"
            >
              <X className="size-3.5" aria-hidden />
            </button>
          </form>
        ) : (
          <h3
            className="min-w-0 flex-1 truncate text-sm font-semibold text-fg"
            title={readOnly ? column.title : "Double-click to rename"}
            onDoubleClick={() => {
              if (!readOnly) setEditing(column.title);
            }}
          >
            {column.title}
          </h3>
        )}
        <span className="rounded-full bg-surface px-2 text-xs text-fg-muted" aria-label={`${tasks.length} tasks`}>
          {tasks.length}
        </span>
        {!readOnly && (
          <div className="flex items-center opacity-0 transition-opacity group-hover:opacity-100 focus-within:opacity-100">
            <button
              type="button"
              aria-label={`Hide ${column.title}`}
              title="Hide"
              onClick={props.onHide}
              className="rounded p-1 text-fg-muted hover:bg-surface"
            >
              <EyeOff className="size-3.5" aria-hidden />
            </button>
            {!column.isDefault && (
              <button
                type="button"
                aria-label={`Remove ${column.title}`}
                onClick={props.onRemove}
                disabled={tasks.length > 0}
                title={tasks.length > 0 ? "Move tasks out of this stack before removing it." : "Remove stack"}
                className="rounded p-1 text-fg-muted hover:bg-surface disabled:cursor-not-allowed disabled:opacity-40"
              >
                <Trash2 className="size-3.5" aria-hidden />
              </button>
            )}
            <button
              type="button"
              ref={sortable.setActivatorNodeRef}
              {...sortable.attributes}
              {...sortable.listeners}
              aria-label={`Drag ${column.title} stack`}
              className="cursor-grab rounded p-1 text-fg-muted hover:bg-surface"
            >
              <GripHorizontal className="size-3.5" aria-hidden />
            </button>
          </div>
        )}
      </header>
      <SortableContext items={shown.map((task) => `card:${task.id}`)} strategy={verticalListSortingStrategy}>
        <div className="flex min-h-16 flex-1 flex-col gap-2 px-2 pb-2">
          {shown.map((task) => (
            <KanbanCard
              key={task.id}
              task={task}
              columnId={column.id}
              fields={props.fields}
              onRegister={props.onRegister}
              readOnly={readOnly}
              onOpen={props.onOpenTask}
            />
          ))}
          <GrowingListMarker list={list} />
        </div>
      </SortableContext>
      {!readOnly && (
        <button
          type="button"
          onClick={props.onAddTask}
          className="mx-2 mb-2 flex items-center justify-center gap-1 rounded-md py-1.5 text-xs text-fg-muted hover:bg-surface"
        >
          <Plus className="size-3.5" aria-hidden /> Add Task
        </button>
      )}
    </section>
  );
}
