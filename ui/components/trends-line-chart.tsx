// Search interest over time as a line chart: a 920 × 320 drawing with grid
// lines at every quarter, at most six date labels, and a guide with a tooltip
// for the point nearest the pointer in x.
import { useState, type PointerEvent } from "react";

const width = 920;
const height = 320;
const margin = { top: 20, right: 24, bottom: 44, left: 40 };
const plotHeight = height - margin.top - margin.bottom;
const tooltip = { width: 184, height: 72 };

const clamp = (value: number) => Math.min(100, Math.max(0, Math.round(value)));

// "YYYY-MM-DD" read at local noon, so no zone moves it to another day.
function dateOf(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!match) return null;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12);
  return Number.isNaN(date.getTime()) ? null : date;
}
const shortLabel = (text: string) =>
  dateOf(text)?.toLocaleDateString("en-US", { day: "numeric", month: "short" }) ?? text;
const fullLabel = (text: string) =>
  dateOf(text)?.toLocaleDateString("en-US", { weekday: "short", month: "short", day: "numeric", year: "numeric" }) ??
  text;

export function chartPoints(values: readonly number[]): Array<{ x: number; y: number }> {
  const step = values.length > 1 ? (width - margin.left - margin.right) / (values.length - 1) : 0;
  return values.map((value, index) => ({
    x: margin.left + index * step,
    y: margin.top + (1 - clamp(value) / 100) * plotHeight,
  }));
}

export function labelIndices(count: number): number[] {
  if (count === 0) return [];
  const labels = Math.min(6, count);
  if (labels === 1) return [0];
  return [...new Set(Array.from({ length: labels }, (_, j) => Math.round((j / (labels - 1)) * (count - 1))))];
}

export function TrendsLineChart({ dates, values }: { dates: readonly string[]; values: readonly number[] }) {
  const [selected, setSelected] = useState<number | null>(null);
  const points = chartPoints(values);
  const line = points.map((point, index) => `${index === 0 ? "M" : "L"}${point.x},${point.y}`).join(" ");
  const base = margin.top + plotHeight;
  const area = points.length > 1 ? `${line} L${points[points.length - 1]?.x},${base} L${points[0]?.x},${base} Z` : null;
  const choose = (clientX: number, box: DOMRect) => {
    if (points.length === 0 || box.width === 0) return;
    const x = ((clientX - box.left) / box.width) * width;
    let nearest = 0;
    points.forEach((point, index) => {
      if (Math.abs(point.x - x) < Math.abs((points[nearest]?.x ?? 0) - x)) nearest = index;
    });
    setSelected(nearest);
  };
  const onPointer = (event: PointerEvent<SVGSVGElement>) =>
    choose(event.clientX, event.currentTarget.getBoundingClientRect());
  const point = selected === null ? undefined : points[selected];
  const labels = labelIndices(points.length);
  return (
    <svg
      role="img"
      aria-label="Search trends line chart"
      viewBox={`0 0 ${width} ${height}`}
      className="h-auto w-full touch-none select-none"
      onPointerMove={onPointer}
      onPointerDown={onPointer}
      onPointerLeave={() => setSelected(null)}
    >
      {[0, 25, 50, 75, 100].map((tick) => {
        const y = margin.top + (1 - tick / 100) * plotHeight;
        return (
          <g key={tick}>
            <line x1={margin.left} x2={width - margin.right} y1={y} y2={y} className="stroke-line" strokeWidth={1} />
            <text x={margin.left - 8} y={y + 4} textAnchor="end" className="fill-fg-subtle text-[11px]">
              {tick}
            </text>
          </g>
        );
      })}
      {area && <path d={area} className="fill-accent/15" />}
      {points.length > 0 && (
        <path d={line} fill="none" className="stroke-accent" strokeWidth={2.5} strokeLinejoin="round" />
      )}
      {points.length === 1 && points[0] && <circle cx={points[0].x} cy={points[0].y} r={4} className="fill-accent" />}
      {labels.map((index, position) => (
        <text
          key={index}
          x={points[index]?.x ?? 0}
          y={height - 16}
          className="fill-fg-subtle text-[11px]"
          textAnchor={position === 0 ? "start" : position === labels.length - 1 ? "end" : "middle"}
        >
          {shortLabel(dates[index] ?? "")}
        </text>
      ))}
      {point && selected !== null && (
        <g pointerEvents="none">
          <line
            x1={point.x}
            x2={point.x}
            y1={margin.top}
            y2={base}
            className="stroke-fg-subtle"
            strokeDasharray="4 4"
          />
          <circle cx={point.x} cy={point.y} r={5} className="fill-accent stroke-surface" strokeWidth={2} />
          <g transform={`translate(${Math.min(point.x + 18, width - tooltip.width - 12)},${margin.top})`}>
            <rect width={tooltip.width} height={tooltip.height} rx={8} className="fill-surface stroke-line" />
            <text x={12} y={26} className="fill-fg text-[12px]">
              {fullLabel(dates[selected] ?? "")}
            </text>
            <text
              x={12}
              y={52}
              className="fill-fg-muted text-[12px]"
            >{`Interest ${clamp(values[selected] ?? 0)}`}</text>
          </g>
        </g>
      )}
    </svg>
  );
}
