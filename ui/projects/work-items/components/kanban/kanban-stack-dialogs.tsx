// The two dialogs that manage a board's stacks: "Add Stack" (a custom stack
// under one parent status) and "Kanban Settings" (show or hide, recolour and
// remove stacks). Every change stores the whole column list on the artifact.
import { Eye, EyeOff, Trash2 } from "lucide-react";
import { useState } from "react";
import { Button, Modal, TextInput, cx } from "../../../../components";
import { createId, taskStatusLabels } from "../../../../data";
import {
  defaultColumnColor,
  parentStatuses,
  type KanbanColumn,
  type ParentStatus,
} from "../../../../workspace/work-items/kanban-columns";
import { stackSwatches } from "../../../../workspace/work-items/stack-colors";

export function newStack(title: string, parentStatus: ParentStatus): KanbanColumn {
  return {
    id: createId("stack"),
    title: title.trim(),
    parentStatus,
    color: defaultColumnColor(parentStatus),
    hidden: false,
    isDefault: false,
  };
}

export function AddStackDialog({
  open,
  onClose,
  onAdd,
}: {
  open: boolean;
  onClose(): void;
  onAdd(column: KanbanColumn): void;
}) {
  const [parent, setParent] = useState<ParentStatus>("todo");
  const [name, setName] = useState("");
  const close = () => {
    setParent("todo");
    setName("");
    onClose();
  };
  return (
    <Modal title="Add Stack" open={open} onClose={close}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          if (!name.trim()) return;
          onAdd(newStack(name, parent));
          close();
        }}
      >
        <label className="flex flex-col gap-1 text-sm font-medium">
          Parent stack
          <select
            value={parent}
            onChange={(event) => setParent(event.target.value as ParentStatus)}
            className="h-9 rounded-md border border-line bg-surface px-2 text-sm"
          >
            {parentStatuses.map((status) => (
              <option key={status} value={status}>
                {taskStatusLabels[status]}
              </option>
            ))}
          </select>
        </label>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Stack name
          <TextInput value={name} placeholder="Custom stack name" onChange={(event) => setName(event.target.value)} />
        </label>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={close}>
            Cancel
          </Button>
          <Button type="submit" disabled={!name.trim()}>
            Add Stack
          </Button>
        </div>
      </form>
    </Modal>
  );
}

export function KanbanSettingsDialog({
  open,
  onClose,
  columns,
  taskCounts,
  onChange,
}: {
  open: boolean;
  onClose(): void;
  columns: readonly KanbanColumn[];
  taskCounts: Record<string, number>;
  onChange(columns: KanbanColumn[]): void;
}) {
  const change = (id: string, patch: Partial<KanbanColumn>) =>
    onChange(columns.map((column) => (column.id === id ? { ...column, ...patch } : column)));
  const row = (column: KanbanColumn) => {
    const count = taskCounts[column.id] ?? 0;
    return (
      <li
        key={column.id}
        className="flex flex-col gap-2 rounded-md border border-line p-3"
        aria-label={`${column.title} settings`}
      >
        <div className="flex items-center gap-2">
          <div className="min-w-0 flex-1">
            <p className="truncate font-medium">{column.title}</p>
            <p className="text-xs text-fg-muted">
              {count === 1 ? "1 task" : `${count} tasks`} · Parent: {taskStatusLabels[column.parentStatus]}
            </p>
          </div>
          <Button
            variant="secondary"
            className="h-8 px-2"
            onClick={() => change(column.id, { hidden: !column.hidden })}
          >
            {column.hidden ? <Eye className="size-3.5" aria-hidden /> : <EyeOff className="size-3.5" aria-hidden />}
            {column.hidden ? "Show" : "Hide"}
          </Button>
          {!column.isDefault && (
            <Button
              variant="secondary"
              className="h-8 px-2"
              disabled={count > 0}
              title={count > 0 ? "Move tasks out of this stack before removing it." : "Remove stack"}
              onClick={() => onChange(columns.filter((entry) => entry.id !== column.id))}
            >
              <Trash2 className="size-3.5" aria-hidden /> Remove
            </Button>
          )}
        </div>
        <div className="flex flex-wrap gap-1.5">
          {stackSwatches.map((swatch) => (
            <button
              key={swatch.id}
              type="button"
              aria-label={`Set stack color to ${swatch.label}`}
              title={swatch.label}
              aria-pressed={column.color === swatch.id}
              onClick={() => change(column.id, { color: swatch.id })}
              className={cx(
                "size-5 rounded-full border-2",
                column.color === swatch.id ? "border-fg" : "border-transparent",
              )}
              style={{ background: swatch.hex }}
            />
          ))}
        </div>
      </li>
    );
  };
  const active = columns.filter((column) => !column.hidden);
  const hidden = columns.filter((column) => column.hidden);
  return (
    <Modal title="Kanban Settings" open={open} onClose={onClose}>
      <div className="flex flex-col gap-4">
        <section>
          <h3 className="mb-2 text-sm font-semibold">Active stacks</h3>
          <ul className="flex flex-col gap-2">{active.map(row)}</ul>
        </section>
        <section>
          <h3 className="mb-2 text-sm font-semibold">Hidden stacks</h3>
          {hidden.length === 0 ? (
            <p className="text-sm text-fg-muted">No hidden stacks.</p>
          ) : (
            <ul className="flex flex-col gap-2">{hidden.map(row)}</ul>
          )}
        </section>
      </div>
    </Modal>
  );
}
