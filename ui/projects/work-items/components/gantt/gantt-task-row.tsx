// One row of the Gantt chart: the task cell (drag handle, priority dot, title,
// badges or description) and the timeline cell (bar with its progress fill, or
// the thin line of an unstarted task, and the date markers with their chips).
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Check, GripVertical } from "lucide-react";
import type { CSSProperties, Ref } from "react";
import { boardColumnOfStatus } from "../../../../data";
import { cx } from "../../../../components";
import { type GanttBadgeTone, type GanttDensity, priorityDotClass } from "../../services/gantt/gantt-badges";
import type { GanttMarker } from "../../services/gantt/gantt-rows";
import type { GanttRowLayout } from "./use-gantt-layout";

const badgeTones: Record<GanttBadgeTone, string> = {
  success: "bg-emerald-500/15 text-emerald-700 dark:text-emerald-300",
  warning: "bg-amber-500/15 text-amber-700 dark:text-amber-300",
  danger: "bg-red-500/15 text-red-700 dark:text-red-300",
  muted: "bg-surface-muted text-fg-muted",
  todo: "bg-blue-500/15 text-blue-700 dark:text-blue-300",
  in_progress: "bg-amber-500/15 text-amber-700 dark:text-amber-300",
  done: "bg-emerald-500/15 text-emerald-700 dark:text-emerald-300",
};

const barTones: Record<string, { track: string; fill: string }> = {
  done: { track: "bg-emerald-500", fill: "" },
  in_progress: { track: "bg-accent/35", fill: "bg-accent" },
  todo: { track: "bg-accent/25", fill: "" },
};

function chipAlignment(percent: number): string {
  if (percent < 8) return "translate-x-0";
  if (percent > 92) return "-translate-x-full";
  return "-translate-x-1/2";
}

function Marker({ marker }: { marker: GanttMarker }) {
  const style: CSSProperties = { left: `calc(${marker.percent}% + ${marker.offsetPx}px)` };
  const due = marker.kind === "dueTarget";
  return (
    <>
      <span
        title={marker.title}
        aria-label={marker.title}
        data-marker={marker.kind}
        className={cx(
          "absolute top-1/2 z-[2] size-2.5 -translate-x-1/2 -translate-y-1/2 border border-white shadow-sm",
          due ? "rounded-full bg-amber-500" : "rotate-45 bg-violet-500",
        )}
        style={style}
      />
      <span
        className={cx(
          "absolute z-[2] whitespace-nowrap rounded px-1 text-[10px] leading-4",
          due
            ? "top-0.5 bg-amber-500/15 text-amber-800 dark:text-amber-200"
            : "bottom-0.5 bg-violet-500/15 text-violet-800 dark:text-violet-200",
          chipAlignment(marker.percent),
        )}
        style={style}
      >
        {marker.label}
      </span>
    </>
  );
}

export interface GanttTaskRowProps {
  row: GanttRowLayout;
  density: GanttDensity;
  columnWidth: number;
  showDescription: boolean;
  rowRef: Ref<HTMLDivElement>;
  onOpenTask: () => void;
}

export function GanttTaskRow({ row, density, columnWidth, showDescription, rowRef, onOpenTask }: GanttTaskRowProps) {
  const { task, bar, progress, markers, badges } = row;
  const sortable = useSortable({ id: task.id });
  const parent = boardColumnOfStatus(task.status);
  const tone = barTones[parent] ?? barTones.todo!;
  const setRefs = (element: HTMLDivElement | null) => {
    sortable.setNodeRef(element);
    if (typeof rowRef === "function") rowRef(element);
  };
  return (
    <div
      ref={setRefs}
      role="row"
      data-task-id={task.id}
      className={cx(
        "grid border-b border-line bg-surface/40",
        sortable.isDragging ? "relative z-20 opacity-80 shadow" : "",
      )}
      style={{
        gridTemplateColumns: `${columnWidth}px minmax(0, 1fr)`,
        transform: CSS.Translate.toString(sortable.transform),
        transition: sortable.transition,
      }}
    >
      <div
        role="cell"
        className={cx("flex min-w-0 gap-1.5 border-r border-line px-2", density === "compact" ? "py-1.5" : "py-3")}
      >
        <button
          type="button"
          aria-label={`Reorder ${task.title}`}
          className="mt-0.5 h-5 shrink-0 cursor-grab touch-none rounded text-fg-subtle hover:text-fg"
          {...sortable.attributes}
          {...sortable.listeners}
        >
          <GripVertical className="size-4" aria-hidden />
        </button>
        <div className="min-w-0 flex-1">
          <div className="flex min-w-0 items-center gap-1.5">
            <span
              aria-hidden
              className={cx("size-2 shrink-0 rounded-full", priorityDotClass[task.priority] ?? "bg-fg-subtle")}
            />
            <button
              type="button"
              onClick={onOpenTask}
              className="min-w-0 truncate text-left text-sm font-medium text-fg hover:text-accent hover:underline"
              title={task.title}
            >
              {task.title}
            </button>
          </div>
          {showDescription && task.description.trim() ? (
            <p className="mt-0.5 line-clamp-2 text-xs text-fg-muted">{task.description}</p>
          ) : null}
          {badges.length > 0 ? (
            <div className={cx("mt-1 flex gap-1", density === "compact" ? "flex-nowrap overflow-hidden" : "flex-wrap")}>
              {badges.map((badge) => (
                <span
                  key={badge.field}
                  data-badge={badge.field}
                  className={cx(
                    "whitespace-nowrap rounded px-1.5 text-[10px] font-medium leading-4",
                    badgeTones[badge.tone],
                  )}
                >
                  {badge.text}
                </span>
              ))}
            </div>
          ) : null}
        </div>
      </div>
      <div role="cell" className={cx("relative", density === "compact" ? "min-h-14" : "min-h-[4.5rem]")}>
        {bar.kind === "bar" ? (
          <div
            data-bar
            className={cx("absolute top-1/2 z-[1] h-3.5 -translate-y-1/2 overflow-hidden rounded-full", tone.track)}
            style={{ left: `${bar.leftPercent}%`, width: `${bar.widthPercent}%` }}
            title={`${task.title}: ${row.dates.start ?? "Unset"} -> ${row.dates.due ?? "Unset"}`}
          >
            {parent === "done" ? (
              <Check className="mx-auto size-3.5 text-white" aria-label="Completed" />
            ) : progress > 0 ? (
              <div
                data-progress={Math.round(progress)}
                className={cx("h-full", tone.fill)}
                style={{ width: `${progress}%` }}
              />
            ) : null}
          </div>
        ) : (
          <div data-line className="absolute inset-x-0 top-1/2 border-t border-dashed border-fg-subtle/40" />
        )}
        {markers.map((marker) => (
          <Marker key={marker.kind} marker={marker} />
        ))}
      </div>
    </div>
  );
}
