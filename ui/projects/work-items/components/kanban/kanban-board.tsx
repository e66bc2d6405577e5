// The kanban board of an artifact: its visible stacks in stored order, each
// with the artifact's tasks that sit in it. Stacks and cards move by dragging
// (8 px before a drag starts). One card move completes before the next starts;
// while it runs, the card is drawn where it was dropped.
import {
  DndContext,
  PointerSensor,
  closestCorners,
  pointerWithin,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, arrayMove, horizontalListSortingStrategy } from "@dnd-kit/sortable";
import { useMemo, useState } from "react";
import type { Task } from "../../../../data";
import { errorMessageOf, showToast } from "../../../../components";
import { useUpdateTask, useWorkItems } from "../../../../workspace/work-items/use-tasks";
import type { ActionItem } from "../../../../workspace/work-items/artifacts";
import { cardFieldOrder, type CardFieldId } from "../../services/kanban-card-fields";
import {
  kanbanColumnIdOfTask,
  readKanbanColumns,
  type KanbanColumn,
} from "../../../../workspace/work-items/kanban-columns";
import { planCardMove, type CardDrop } from "../../services/kanban-drop";
import { bySortOrder, workItemsOfArtifact } from "../../../../workspace/work-items/work-item-metadata";
import { KanbanColumnView } from "./kanban-column";

export interface KanbanBoardProps {
  actionItem: ActionItem;
  projectId: string;
  hideHeader?: boolean;
  readOnly?: boolean;
  visibleTaskFields?: readonly CardFieldId[];
  zoomLevel?: number;
  onUpdateActionItem(artifact: ActionItem): void;
  onOpenCreateTask?(column: KanbanColumn): void;
  onOpenTask?(task: Task): void;
}

// Under the pointer a card beats the stack that holds it; away from every
// target the nearest one counts.
const boardCollisions: CollisionDetection = (args) => {
  const hits = pointerWithin(args);
  const cards = hits.filter((hit) => String(hit.id).startsWith("card:"));
  if (args.active.data.current?.type === "card" && cards.length > 0) return cards;
  return hits.length > 0 ? hits : closestCorners(args);
};

const clampZoom = (zoom: number) => Math.min(1.4, Math.max(0.7, zoom));

export function withColumns(artifact: ActionItem, columns: KanbanColumn[]): ActionItem {
  return { ...artifact, metadata: { ...artifact.metadata, kanbanColumns: columns } };
}

export function KanbanBoard(props: KanbanBoardProps) {
  const { actionItem, projectId, readOnly = false } = props;
  const tasksQuery = useWorkItems(projectId, "task");
  const update = useUpdateTask();
  const [moving, setMoving] = useState<{ taskId: string; columnId: string; sortOrder: number } | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const columns = useMemo(() => readKanbanColumns(actionItem), [actionItem]);
  const visible = columns.filter((column) => !column.hidden);
  const fields = props.visibleTaskFields ?? cardFieldOrder(actionItem);
  const onRegister = actionItem.type === "risk_register";
  const tasks = useMemo(() => workItemsOfArtifact(tasksQuery.data ?? [], actionItem), [tasksQuery.data, actionItem]);

  // Each task is placed once per change, not once per stack and render.
  const tasksByColumn = useMemo(() => {
    const placed = new Map<string, Task[]>();
    for (const task of tasks) {
      const moved = moving?.taskId === task.id;
      const columnId = moved ? moving.columnId : kanbanColumnIdOfTask(task, actionItem.id, columns);
      const list = placed.get(columnId) ?? [];
      list.push(moved ? { ...task, sortOrder: moving.sortOrder } : task);
      placed.set(columnId, list);
    }
    for (const [columnId, list] of placed) placed.set(columnId, bySortOrder(list));
    return placed;
  }, [tasks, moving, actionItem.id, columns]);
  const noTasks: Task[] = [];
  const columnTasks = (columnId: string) => tasksByColumn.get(columnId) ?? noTasks;

  const storeColumns = (next: KanbanColumn[]) => props.onUpdateActionItem(withColumns(actionItem, next));

  async function moveCard(drop: CardDrop) {
    const move = planCardMove(drop, tasks, columns, actionItem.id);
    if (!move) return;
    const columnId = (move.patch.metadata!.kanbanStackAssignments as Record<string, string>)[actionItem.id]!;
    setMoving({ taskId: move.taskId, columnId, sortOrder: move.patch.sortOrder! });
    try {
      for (const item of move.renumbered)
        await update.mutateAsync({ taskId: item.id, input: { sortOrder: item.sortOrder } });
      await update.mutateAsync({ taskId: move.taskId, input: move.patch });
    } catch (error) {
      showToast("Could not move task", errorMessageOf(error), "error");
    } finally {
      setMoving(null);
    }
  }

  function onDragEnd(event: DragEndEvent) {
    const active = event.active.data.current as { type?: string; taskId?: string; columnId?: string } | undefined;
    const over = event.over?.data.current as { type?: string; taskId?: string; columnId?: string } | undefined;
    if (!active || !over) return;
    if (active.type === "column") {
      const from = columns.findIndex((column) => column.id === active.columnId);
      const to = columns.findIndex((column) => column.id === over.columnId);
      if (from >= 0 && to >= 0 && from !== to) storeColumns(arrayMove(columns, from, to));
      return;
    }
    if (update.isPending || moving || !active.taskId) return;
    void moveCard(
      over.type === "card"
        ? { taskId: active.taskId, overTaskId: over.taskId }
        : { taskId: active.taskId, overColumnId: over.columnId },
    );
  }

  const zoom = clampZoom(props.zoomLevel ?? 1);
  if (tasksQuery.isPending && tasksQuery.fetchStatus !== "idle")
    return <p className="p-4 text-sm text-fg-muted">Loading board...</p>;
  return (
    <div className="flex min-h-0 flex-col gap-3">
      {!props.hideHeader && (
        <header>
          <p className="text-xs font-semibold tracking-wide text-fg-subtle uppercase">Kanban</p>
          <h2 className="text-lg font-semibold text-fg">Execution board</h2>
          <p className="text-sm text-fg-muted">
            {readOnly
              ? "Preview the board here and manage it on the artifact page"
              : "Drag cards between or within stacks"}
          </p>
        </header>
      )}
      {visible.length === 0 ? (
        <div className="rounded-lg border border-dashed border-line p-8 text-center">
          <h3 className="font-semibold text-fg">No visible stacks</h3>
          <p className="text-sm text-fg-muted">
            {readOnly
              ? "All stacks are hidden for this board. Open the artifact page to manage stack visibility."
              : "All stacks are hidden right now. Open Kanban Settings to show the stacks you want back on the board."}
          </p>
        </div>
      ) : (
        <div className="overflow-auto pb-2">
          <DndContext sensors={sensors} collisionDetection={boardCollisions} onDragEnd={onDragEnd}>
            <SortableContext
              items={visible.map((column) => `column:${column.id}`)}
              strategy={horizontalListSortingStrategy}
            >
              <div className="flex items-start gap-3" style={{ zoom }}>
                {visible.map((column) => (
                  <KanbanColumnView
                    key={column.id}
                    column={column}
                    tasks={columnTasks(column.id)}
                    fields={fields}
                    onRegister={onRegister}
                    readOnly={readOnly}
                    onRename={(title) =>
                      storeColumns(columns.map((entry) => (entry.id === column.id ? { ...entry, title } : entry)))
                    }
                    onHide={() =>
                      storeColumns(
                        columns.map((entry) => (entry.id === column.id ? { ...entry, hidden: true } : entry)),
                      )
                    }
                    onRemove={() => storeColumns(columns.filter((entry) => entry.id !== column.id))}
                    onAddTask={() => props.onOpenCreateTask?.(column)}
                    onOpenTask={(task) => props.onOpenTask?.(task)}
                  />
                ))}
              </div>
            </SortableContext>
          </DndContext>
        </div>
      )}
    </div>
  );
}
