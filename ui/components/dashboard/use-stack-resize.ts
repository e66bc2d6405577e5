// Resizing a stack by its right edge (width), bottom edge (height) or corner
// (both). Steps come from the grid's computed gaps and width at pointer down:
// one column step is a column plus its gap, one row step a 16-pixel row plus
// the row gap. The layout changes only when a span actually changes.
import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import {
  clampColumnSpan,
  clampRowSpan,
  dashboardSizeLimits,
  type DashboardSizeLimits,
  type DashboardStack,
} from "./dashboard-layout";

export type ResizeHandle = "width" | "height" | "corner";
export const dashboardRowHeight = 16;
const fallbackGap = 16;

export interface ResizeStart {
  stackId: string;
  handle: ResizeHandle;
  x: number;
  y: number;
  columnSpan: number;
  rowSpan: number;
  columnStep: number;
  rowStep: number;
}

const gapOf = (value: string) => {
  const parsed = Number.parseFloat(value);
  return Number.isFinite(parsed) ? parsed : fallbackGap;
};

export function resizedSpans(
  start: ResizeStart,
  columns: number,
  dx: number,
  dy: number,
  limits: DashboardSizeLimits = dashboardSizeLimits,
): { columnSpan: number; rowSpan: number } {
  const columnSpan =
    start.handle !== "height" && columns > 1
      ? Math.min(columns, clampColumnSpan(start.columnSpan + Math.round(dx / start.columnStep), limits))
      : start.columnSpan;
  const rowSpan =
    start.handle !== "width" ? clampRowSpan(start.rowSpan + Math.round(dy / start.rowStep), limits) : start.rowSpan;
  return { columnSpan, rowSpan };
}

export function useStackResize(
  gridRef: RefObject<HTMLElement | null>,
  columns: number,
  onLayoutChange: (update: (current: DashboardStack[]) => DashboardStack[]) => void,
  onResized?: (stackId: string) => void,
  limits: DashboardSizeLimits = dashboardSizeLimits,
) {
  const start = useRef<ResizeStart | null>(null);
  const [resizingId, setResizingId] = useState<string | null>(null);

  const begin = useCallback(
    (event: ReactPointerEvent<HTMLElement>, stack: DashboardStack, handle: ResizeHandle) => {
      const grid = gridRef.current;
      if (!grid) return;
      event.preventDefault();
      event.stopPropagation();
      event.currentTarget.setPointerCapture?.(event.pointerId);
      const style = getComputedStyle(grid);
      const columnGap = gapOf(style.columnGap);
      const rowGap = gapOf(style.rowGap);
      const width = grid.getBoundingClientRect().width;
      start.current = {
        stackId: stack.id,
        handle,
        x: event.clientX,
        y: event.clientY,
        columnSpan: stack.columnSpan,
        rowSpan: stack.rowSpan,
        columnStep: Math.max(1, (width - columnGap * (columns - 1)) / columns + columnGap),
        rowStep: dashboardRowHeight + rowGap,
      };
      setResizingId(stack.id);
    },
    [gridRef, columns],
  );

  const move = useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      const current = start.current;
      if (!current) return;
      const spans = resizedSpans(current, columns, event.clientX - current.x, event.clientY - current.y, limits);
      onLayoutChange((layout) =>
        layout.map((stack) =>
          stack.id === current.stackId && (stack.columnSpan !== spans.columnSpan || stack.rowSpan !== spans.rowSpan)
            ? { ...stack, ...spans }
            : stack,
        ),
      );
    },
    [columns, onLayoutChange, limits],
  );

  const end = useCallback(() => {
    const current = start.current;
    if (!current) return;
    start.current = null;
    setResizingId(null);
    onResized?.(current.stackId);
  }, [onResized]);

  return { resizingId, begin, move, end };
}
