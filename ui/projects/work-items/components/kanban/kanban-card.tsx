// One card of a kanban board: its title and drag handle, the chosen fields as
// chips, the description (or, on a register, the mitigation) and a box with
// the newest progress update. Clicking the card opens its editor.
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, MessageSquareText } from "lucide-react";
import type { Task } from "../../../../data";
import { cardChips, cardDescription, type CardFieldId } from "../../services/kanban-card-fields";
import { readUpdates, updateTime } from "../../../../workspace/work-items/work-item-metadata";

const updateTimeFormat = new Intl.DateTimeFormat("en-US", {
  month: "short",
  day: "numeric",
  hour: "numeric",
  minute: "2-digit",
});

export interface KanbanCardProps {
  task: Task;
  columnId: string;
  fields: readonly CardFieldId[];
  onRegister: boolean;
  readOnly: boolean;
  onOpen(task: Task): void;
}

export function KanbanCard({ task, columnId, fields, onRegister, readOnly, onOpen }: KanbanCardProps) {
  const sortable = useSortable({
    id: `card:${task.id}`,
    data: { type: "card", taskId: task.id, columnId },
    disabled: readOnly,
  });
  const updates = readUpdates(task);
  const newest = updates[0];
  const newestTime = newest ? updateTime(newest) : null;
  const firstLine =
    newest?.message
      .split("\n")
      .find((line) => line.trim())
      ?.trim() || "Update added";
  return (
    <article
      ref={sortable.setNodeRef}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      data-task-id={task.id}
      aria-label={task.title}
      className={`rounded-md border border-line bg-surface p-3 shadow-sm ${sortable.isDragging ? "opacity-50" : ""}`}
    >
      <div className="flex items-start gap-2">
        <button
          type="button"
          onClick={() => onOpen(task)}
          className="min-w-0 flex-1 text-left text-sm font-medium text-fg hover:underline"
        >
          {task.title}
        </button>
        {!readOnly && (
          <button
            type="button"
            ref={sortable.setActivatorNodeRef}
            {...sortable.attributes}
            {...sortable.listeners}
            aria-label={`Drag ${task.title}`}
            className="cursor-grab rounded p-0.5 text-fg-subtle hover:bg-surface-muted hover:text-fg"
          >
            <GripVertical className="size-4" aria-hidden />
          </button>
        )}
      </div>
      {fields.length > 0 && (
        <div className="mt-2 flex flex-wrap gap-1">
          {cardChips(task, fields, onRegister).map((chip) => (
            <span key={chip.id} className="rounded bg-surface-muted px-1.5 py-0.5 text-[11px] text-fg-muted">
              <span className="font-medium">{chip.label}:</span> {chip.value}
            </span>
          ))}
        </div>
      )}
      {fields.includes("description") && (
        <p className="mt-2 line-clamp-3 text-xs whitespace-pre-line text-fg-muted">
          {cardDescription(task, onRegister)}
        </p>
      )}
      {newest && (
        <div className="mt-2 rounded border border-line bg-surface-muted px-2 py-1 text-[11px] text-fg-muted">
          <div className="flex items-center gap-1 font-medium">
            <MessageSquareText className="size-3" aria-hidden />
            {updates.length === 1 ? "1 update" : `${updates.length} updates`}
            {newestTime && <span className="ml-auto font-normal">{updateTimeFormat.format(newestTime)}</span>}
          </div>
          <p className="truncate">{firstLine}</p>
        </div>
      )}
    </article>
  );
}
