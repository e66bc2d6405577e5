// The small picture of one artifact on the overview's Artifacts card: a board's
// first three columns with their task counts, a chart's first three dated
// tasks, a register's risks by rating. Membership follows the artifact pages'
// rules, so the counts here are the ones those pages show.
import { useMemo } from "react";
import { boardColumnOfStatus, type Task } from "../../../data";
import { readKanbanColumns } from "../../../workspace/work-items/kanban-columns";
import { stackColorHex } from "../../../workspace/work-items/stack-colors";
import { belongsToArtifact } from "../../../workspace/work-items/work-item-metadata";
import { initialRiskRating } from "../../../workspace/work-items/risk-model";
import type { ActionItem } from "../../../workspace/work-items/artifacts";

const ratings = ["Very High", "High", "Medium", "Low"] as const;

const firstDate = (task: Task) => task.startDate?.trim() || task.dueDate?.trim() || "";

export function ArtifactPreview({ artifact, tasks }: { artifact: ActionItem; tasks: readonly Task[] }) {
  const items = useMemo(() => tasks.filter((task) => belongsToArtifact(task, artifact)), [tasks, artifact]);
  if (artifact.type === "kanban_board") {
    const columns = readKanbanColumns(artifact)
      .filter((column) => !column.hidden)
      .slice(0, 3);
    return (
      <ul className="grid grid-cols-3 gap-2" aria-label="Board columns">
        {columns.map((column) => (
          <li key={column.id} className="rounded-md bg-surface-muted px-2 py-1.5">
            <span className="block truncate text-[11px] font-semibold" style={{ color: stackColorHex(column.color) }}>
              {column.title}
            </span>
            <span className="text-base font-semibold text-fg">
              {items.filter((task) => boardColumnOfStatus(task.status) === column.parentStatus).length}
            </span>
          </li>
        ))}
      </ul>
    );
  }
  if (artifact.type === "gantt_chart") {
    const dated = items
      .filter((task) => firstDate(task) !== "")
      .sort((a, b) => firstDate(a).localeCompare(firstDate(b)))
      .slice(0, 3);
    if (dated.length === 0)
      return <p className="text-xs text-fg-subtle">Add start and due dates to tasks to populate this Gantt chart.</p>;
    return (
      <ul className="space-y-1 text-xs" aria-label="Scheduled tasks">
        {dated.map((task) => (
          <li key={task.id} className="min-w-0">
            <span className="block truncate text-fg">{task.title}</span>
            <span className="block tabular-nums text-fg-muted">
              {task.startDate || "…"} → {task.dueDate || "…"}
            </span>
          </li>
        ))}
      </ul>
    );
  }
  if (items.length === 0) return <p className="text-xs text-fg-subtle">No risks are attached to this register yet.</p>;
  return (
    <ul className="grid grid-cols-4 gap-2" aria-label="Risks by rating">
      {ratings.map((rating) => (
        <li key={rating} className="rounded-md bg-surface-muted px-2 py-1.5">
          <span className="block truncate text-[11px] font-semibold text-fg-muted">{rating}</span>
          <span className="text-base font-semibold text-fg">
            {items.filter((task) => initialRiskRating(task) === rating).length}
          </span>
        </li>
      ))}
    </ul>
  );
}
