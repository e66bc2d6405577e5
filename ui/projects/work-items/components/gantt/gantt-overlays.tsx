// The layers drawn across all rows of the timeline: weekend shading and grid
// lines beneath the bars, the today line and the dependency arrows above them.
import { useId } from "react";
import type { GanttBand } from "../../services/gantt/gantt-bands";
import { ganttArrowPath, type GanttArrowEnds } from "../../services/gantt/gantt-rows";

export function GanttBackdrop({ bands, gridPercents }: { bands: GanttBand[]; gridPercents: number[] }) {
  return (
    <div aria-hidden className="pointer-events-none absolute inset-0">
      {bands.map((band) => (
        <div
          key={band.startPercent}
          data-weekend
          className="absolute inset-y-0 bg-fg/[0.06]"
          style={{ left: `${band.startPercent}%`, width: `${band.endPercent - band.startPercent}%` }}
        />
      ))}
      {gridPercents.map((percent) => (
        <div key={percent} className="absolute inset-y-0 w-px bg-line/60" style={{ left: `${percent}%` }} />
      ))}
    </div>
  );
}

export function GanttTodayLine({ percent }: { percent: number }) {
  return (
    <div
      aria-hidden
      data-today
      className="pointer-events-none absolute inset-y-0 z-[3] w-0.5 -translate-x-1/2 bg-red-500"
      style={{ left: `${percent}%` }}
    />
  );
}

export interface MeasuredArrow extends GanttArrowEnds {
  fromY: number;
  toY: number;
}

export function GanttDependencyArrows({
  arrows,
  width,
  height,
}: {
  arrows: MeasuredArrow[];
  width: number;
  height: number;
}) {
  // useId's characters are not all valid inside url(#...).
  const headId = `gantt-arrow-head-${useId().replace(/[^a-zA-Z0-9_-]/g, "")}`;
  if (arrows.length === 0 || width <= 0) return null;
  const x = (percent: number) => (percent / 100) * width;
  return (
    <svg
      aria-hidden
      data-arrows={arrows.length}
      className="pointer-events-none absolute inset-0 z-[4] overflow-visible text-fg-muted"
      width={width}
      height={height}
    >
      <defs>
        <marker
          id={headId}
          viewBox="0 0 8 8"
          refX="7"
          refY="4"
          markerWidth="7"
          markerHeight="7"
          orient="auto-start-reverse"
        >
          <path d="M 0 0 L 8 4 L 0 8 z" fill="currentColor" />
        </marker>
      </defs>
      {arrows.map((arrow) => (
        <path
          key={`${arrow.fromId}-${arrow.toId}`}
          data-arrow={`${arrow.fromId}->${arrow.toId}`}
          d={ganttArrowPath(x(arrow.fromPercent), arrow.fromY, x(arrow.toPercent), arrow.toY)}
          fill="none"
          stroke="currentColor"
          strokeWidth={1.5}
          strokeDasharray="4 4"
          markerEnd={`url(#${headId})`}
        />
      ))}
    </svg>
  );
}
