// What a card dropped on a board changes. The target is the column dropped on,
// or the column of the card dropped on; across columns the card lands just
// before that card (or at the end), within its own column it takes that card's
// place. The stored status stays when it already sits under the target's parent
// status, and the column is recorded for this board only.
import type { Task, UpdateTaskInput } from "../../../data";
import {
  kanbanColumnIdOfTask,
  stackAssignments,
  statusForColumn,
  type KanbanColumn,
} from "../../../workspace/work-items/kanban-columns";
import { planDrop, type Ordered } from "./sort-order";
import { bySortOrder } from "../../../workspace/work-items/work-item-metadata";

export interface CardDrop {
  taskId: string;
  // The column dropped on, or the card dropped on.
  overColumnId?: string;
  overTaskId?: string;
}

export interface CardMove {
  taskId: string;
  patch: UpdateTaskInput;
  renumbered: Ordered[];
}

export function planCardMove(
  drop: CardDrop,
  tasks: readonly Task[],
  columns: readonly KanbanColumn[],
  artifactId: string,
): CardMove | null {
  const dragged = tasks.find((task) => task.id === drop.taskId);
  if (!dragged || drop.overTaskId === drop.taskId) return null;
  const columnOf = (task: Task) => kanbanColumnIdOfTask(task, artifactId, columns);
  const overTask = drop.overTaskId ? tasks.find((task) => task.id === drop.overTaskId) : undefined;
  const targetId = overTask ? columnOf(overTask) : drop.overColumnId;
  const target = columns.find((column) => column.id === targetId);
  if (!target) return null;
  const sourceId = columnOf(dragged);
  const full = bySortOrder(tasks.filter((task) => columnOf(task) === target.id));
  const list = full.filter((task) => task.id !== dragged.id);
  let index = list.length;
  if (overTask) {
    index =
      sourceId === target.id
        ? full.findIndex((task) => task.id === overTask.id)
        : list.findIndex((task) => task.id === overTask.id);
  }
  if (sourceId === target.id && full.findIndex((task) => task.id === dragged.id) === index) return null;
  const plan = planDrop(list, index, dragged.id);
  return {
    taskId: dragged.id,
    renumbered: plan.renumbered,
    patch: {
      status: statusForColumn(dragged.status, target.parentStatus),
      sortOrder: plan.sortOrder,
      metadata: { kanbanStackAssignments: { ...stackAssignments(dragged), [artifactId]: target.id } },
    },
  };
}
