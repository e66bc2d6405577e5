// The Gantt chart's time axis. Dragging it sideways with the primary button
// pans the window; movement is gathered and applied once per animation frame,
// so a fast pointer costs one re-layout per frame.
import { useRef, type PointerEvent } from "react";
import { cx } from "../../../../components";
import type { GanttAxis } from "../../services/gantt/gantt-axis";

export interface GanttTimelineAxisProps {
  axis: GanttAxis;
  label: string;
  todayPercent: number | null;
  canPan: boolean;
  // Pixels moved sideways since the last frame, with the axis width.
  onPan: (movementPx: number, axisWidthPx: number) => void;
}

const clampPercent = (value: number) => Math.min(100, Math.max(0, value));

export function GanttTimelineAxis({ axis, label, todayPercent, canPan, onPan }: GanttTimelineAxisProps) {
  const element = useRef<HTMLDivElement>(null);
  const pending = useRef(0);
  const frame = useRef<number | null>(null);
  const last = useRef<number | null>(null);

  const flush = () => {
    frame.current = null;
    const movement = pending.current;
    pending.current = 0;
    if (Math.abs(movement) < 0.2) return;
    onPan(movement, element.current?.clientWidth ?? 1);
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (!canPan || event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    last.current = event.clientX;
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (last.current === null) return;
    pending.current += event.clientX - last.current;
    last.current = event.clientX;
    if (frame.current === null) frame.current = requestAnimationFrame(flush);
  };
  const onPointerEnd = (event: PointerEvent<HTMLDivElement>) => {
    if (last.current === null) return;
    last.current = null;
    if (event.currentTarget.hasPointerCapture(event.pointerId))
      event.currentTarget.releasePointerCapture(event.pointerId);
  };

  return (
    <div
      ref={element}
      role="img"
      aria-label={label}
      data-group-kind={axis.kind}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
      className={cx("relative h-12 select-none overflow-hidden", canPan ? "cursor-grab active:cursor-grabbing" : "")}
    >
      <div className={cx("absolute inset-x-0 top-0", axis.showSubTicks ? "h-6 border-b border-line" : "h-full")}>
        {axis.groups.map((group) => (
          <div
            key={group.start}
            className="absolute top-0 flex h-full items-center overflow-hidden whitespace-nowrap border-l border-line px-1.5 text-[11px] font-semibold text-fg"
            style={{ left: `${group.startPercent}%`, width: `${Math.max(0, group.endPercent - group.startPercent)}%` }}
            title={group.label}
          >
            {group.label}
          </div>
        ))}
      </div>
      {axis.showSubTicks ? (
        <div className="absolute inset-x-0 bottom-0 h-6">
          {axis.subTicks.map((tick) => (
            <div
              key={tick.time}
              className="absolute bottom-0 flex h-full items-center whitespace-nowrap border-l border-line/70 pl-1 text-[10px] text-fg-muted"
              style={{ left: `${clampPercent(tick.percent)}%` }}
            >
              {tick.label}
            </div>
          ))}
        </div>
      ) : null}
      {todayPercent !== null ? (
        <div
          className="pointer-events-none absolute bottom-0 z-10 -translate-x-1/2 rounded-t bg-red-500 px-1.5 text-[10px] font-semibold leading-4 text-white"
          style={{ left: `${todayPercent}%` }}
        >
          Today
        </div>
      ) : null}
    </div>
  );
}
