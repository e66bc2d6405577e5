// The Gantt chart as drawn from given rows and options: header, legend, the
// task column (resizable) beside the timeline with its axis, the rows (ordered
// by dragging their handle) and the layers across them. Data and saving belong
// to the caller; this view only reports what the user did. A long chart draws
// its rows as the reader scrolls down to them; an arrow shows once both of its
// rows are drawn.
import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { Plus } from "lucide-react";
import { useCallback, useLayoutEffect, useRef, useState, type PointerEvent } from "react";
import { Button, GrowingListMarker, useGrowingList } from "../../../../components";
import type { Task } from "../../../../data";
import { clampGanttColumnWidth, type GanttOptions } from "../../services/gantt/gantt-badges";
import { panDaysForPointer, panOffsetAfter } from "../../services/gantt/gantt-range";
import { ganttReorder } from "../../services/gantt/gantt-rows";
import { GanttBackdrop, GanttDependencyArrows, GanttTodayLine, type MeasuredArrow } from "./gantt-overlays";
import { GanttTaskRow } from "./gantt-task-row";
import { GanttTimelineAxis } from "./gantt-timeline-axis";
import { useGanttLayout, useGanttNow } from "./use-gantt-layout";

const restrictToVerticalAxis = ({
  transform,
}: {
  transform: { x: number; y: number; scaleX: number; scaleY: number };
}) => ({
  ...transform,
  x: 0,
});

export interface GanttChartViewProps {
  rows: readonly Task[];
  loading?: boolean;
  hideHeader?: boolean;
  options: GanttOptions;
  onPanOffsetChange: (offsetDays: number) => void;
  onColumnWidthChange: (width: number) => void;
  onOpenTask: (task: Task) => void;
  onReorder: (changes: { id: string; sortOrder: number }[]) => void;
  onOpenCreateTask?: () => void;
  // The project's dated tasks that other artifacts hold but this chart does
  // not, and how to add them to it.
  unappliedDatedCount?: number;
  onApplyDated?: () => void;
}

function Header() {
  return (
    <header className="mb-3">
      <p className="text-xs font-semibold uppercase tracking-wide text-fg-muted">Gantt chart</p>
      <h2 className="text-lg font-semibold text-fg">Schedule</h2>
      <p className="text-sm text-fg-muted">
        Shared timeline with task bars, date checkpoints, and due / target / follow-up markers
      </p>
    </header>
  );
}

function Legend() {
  return (
    <ul className="mb-2 flex flex-wrap items-center gap-4 text-xs text-fg-muted" aria-label="Legend">
      <li className="flex items-center gap-1.5">
        <span className="size-2.5 rounded-full bg-amber-500" />
        Due/Target
      </li>
      <li className="flex items-center gap-1.5">
        <span className="size-2.5 rotate-45 bg-violet-500" />
        Follow-up
      </li>
      <li className="flex items-center gap-1.5">
        <span className="h-3 w-0.5 bg-red-500" />
        Today
      </li>
    </ul>
  );
}

function EmptyChart({ unapplied, onApply }: { unapplied: number; onApply?: () => void }) {
  if (unapplied === 0) {
    return (
      <div className="rounded-lg border border-dashed border-line p-8 text-center">
        <h3 className="text-base font-semibold text-fg">No scheduled tasks yet</h3>
        <p className="text-sm text-fg-muted">Add start and due dates to tasks to populate the Gantt chart.</p>
      </div>
    );
  }
  const tasks = unapplied === 1 ? "1 dated task" : `${unapplied} dated tasks`;
  return (
    <div className="flex flex-col items-center gap-2 rounded-lg border border-dashed border-line p-8 text-center">
      <h3 className="text-base font-semibold text-fg">No tasks are applied to this chart</h3>
      <p className="text-sm text-fg-muted">
        This project has {tasks} applied to other artifacts only. Apply them here to lay them on the timeline; they stay
        on their other artifacts too.
      </p>
      {onApply && <Button onClick={onApply}>Apply {tasks} to this chart</Button>}
    </div>
  );
}

function AddTaskRow({ onClick }: { onClick?: () => void }) {
  if (!onClick) return null;
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex w-full items-center gap-2 px-3 py-2 text-sm text-fg-muted hover:bg-surface-muted hover:text-fg"
    >
      <Plus className="size-4" aria-hidden /> Add Task
    </button>
  );
}

// Starts at the column's width and follows the pointer sideways.
function useColumnResize(width: number, onChange: (width: number) => void) {
  const start = useRef<{ x: number; width: number } | null>(null);
  return {
    onPointerDown: (event: PointerEvent<HTMLDivElement>) => {
      if (event.button !== 0) return;
      event.currentTarget.setPointerCapture(event.pointerId);
      start.current = { x: event.clientX, width };
    },
    onPointerMove: (event: PointerEvent<HTMLDivElement>) => {
      if (start.current) onChange(clampGanttColumnWidth(start.current.width + event.clientX - start.current.x));
    },
    onPointerUp: () => {
      start.current = null;
    },
  };
}

export function GanttChartView(props: GanttChartViewProps) {
  const { rows, options, hideHeader } = props;
  const now = useGanttNow();
  const timeline = useRef<HTMLDivElement>(null);
  const rowElements = useRef(new Map<string, HTMLDivElement>());
  const [measured, setMeasured] = useState<{ arrows: MeasuredArrow[]; width: number; height: number }>({
    arrows: [],
    width: 0,
    height: 0,
  });
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const resize = useColumnResize(options.taskColumnWidth, props.onColumnWidthChange);
  const list = useGrowingList(rows.length);
  const layout = useGanttLayout(rows, options, now, list.count);

  const measure = useCallback(() => {
    const area = timeline.current;
    if (!area || !layout) return;
    const centre = (id: string) => {
      const element = rowElements.current.get(id);
      return element ? element.offsetTop + element.offsetHeight / 2 : null;
    };
    const arrows = layout.arrows.flatMap((arrow) => {
      const fromY = centre(arrow.fromId);
      const toY = centre(arrow.toId);
      return fromY === null || toY === null ? [] : [{ ...arrow, fromY, toY }];
    });
    setMeasured({ arrows, width: area.clientWidth, height: area.clientHeight });
  }, [layout]);

  useLayoutEffect(() => {
    measure();
    const area = timeline.current;
    if (!area || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(area);
    return () => observer.disconnect();
  }, [measure, options.density, options.taskBadgeFields, options.taskColumnWidth, list.count]);

  if (props.loading) return <p className="p-6 text-sm text-fg-muted">Loading Gantt chart...</p>;
  if (!layout) {
    return (
      <section aria-label="Gantt chart">
        {hideHeader ? null : <Header />}
        <EmptyChart unapplied={props.unappliedDatedCount ?? 0} onApply={props.onApplyDated} />
        <AddTaskRow onClick={props.onOpenCreateTask} />
      </section>
    );
  }

  const onPan = (movementPx: number, axisWidthPx: number) => {
    if (!layout.window.canPan) return;
    props.onPanOffsetChange(panOffsetAfter(layout.window, panDaysForPointer(layout.window, movementPx, axisWidthPx)));
  };
  const onDragEnd = (event: DragEndEvent) => {
    if (!event.over || event.active.id === event.over.id) return;
    const from = rows.findIndex((row) => row.id === event.active.id);
    const to = rows.findIndex((row) => row.id === event.over!.id);
    const changes = ganttReorder(rows, from, to);
    if (changes.length > 0) props.onReorder(changes);
  };
  const gridPercents = (
    layout.axis.showSubTicks
      ? layout.axis.subTicks.map((t) => t.percent)
      : layout.axis.groups.map((g) => g.startPercent)
  ).filter((p) => p > 0.1 && p < 99.9);
  const columns = { gridTemplateColumns: `${options.taskColumnWidth}px minmax(0, 1fr)` };
  const showDescription = options.taskBadgeFields.includes("description");

  return (
    <section aria-label="Gantt chart" data-density={options.density}>
      {hideHeader ? null : <Header />}
      <Legend />
      <div role="table" aria-label="Gantt rows" className="overflow-hidden rounded-lg border border-line bg-surface">
        <div role="row" className="grid border-b border-line bg-surface-muted/60" style={columns}>
          <div role="columnheader" className="relative border-r border-line px-3 py-1.5">
            <div className="text-xs font-semibold text-fg">Task</div>
            <div className="text-[11px] leading-4 text-fg-muted">
              {layout.rangeCaption} ({layout.timespanCaption})
            </div>
            <div
              role="separator"
              aria-orientation="vertical"
              aria-label="Resize task column"
              className="absolute inset-y-0 -right-1 z-10 w-2 cursor-col-resize touch-none hover:bg-accent/30"
              {...resize}
            />
          </div>
          <div role="columnheader" className="min-w-0">
            <span className="sr-only">Timeline</span>
            <GanttTimelineAxis
              axis={layout.axis}
              label={layout.axisLabel}
              todayPercent={layout.todayPercent}
              canPan={layout.window.canPan}
              onPan={onPan}
            />
          </div>
        </div>
        <div className="relative">
          <div
            className="pointer-events-none absolute inset-y-0 right-0"
            style={{ left: options.taskColumnWidth }}
            ref={timeline}
          >
            <GanttBackdrop bands={layout.weekendBands} gridPercents={gridPercents} />
            {layout.todayPercent !== null ? <GanttTodayLine percent={layout.todayPercent} /> : null}
            <GanttDependencyArrows arrows={measured.arrows} width={measured.width} height={measured.height} />
          </div>
          <DndContext
            sensors={sensors}
            collisionDetection={closestCenter}
            modifiers={[restrictToVerticalAxis]}
            onDragEnd={onDragEnd}
          >
            <SortableContext items={layout.rows.map((row) => row.task.id)} strategy={verticalListSortingStrategy}>
              {layout.rows.map((row) => (
                <GanttTaskRow
                  key={row.task.id}
                  row={row}
                  density={options.density}
                  columnWidth={options.taskColumnWidth}
                  showDescription={showDescription}
                  rowRef={(element) => {
                    if (element) rowElements.current.set(row.task.id, element);
                    else rowElements.current.delete(row.task.id);
                  }}
                  onOpenTask={() => props.onOpenTask(row.task)}
                />
              ))}
            </SortableContext>
          </DndContext>
          <GrowingListMarker list={list} />
        </div>
        <AddTaskRow onClick={props.onOpenCreateTask} />
      </div>
    </section>
  );
}
