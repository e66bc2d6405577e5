// A vertical drag handle that resizes a column. While a drag lasts the page
// shows the resize cursor and text selection is off, so the pointer does not
// select the page it passes over; both come back when the drag ends.
import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";
import { cx } from "../../components";

export interface ResizeHandleProps {
  label: string;
  width: number;
  // +1 when the column grows as the pointer moves right, -1 when it grows leftwards.
  direction: 1 | -1;
  onResize: (wanted: number) => void;
  onDragChange?: (dragging: boolean) => void;
  className?: string;
}

export function ResizeHandle({ label, width, direction, onResize, onDragChange, className }: ResizeHandleProps) {
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const startX = event.clientX;
    const startWidth = width;
    const body = document.body.style;
    const previous = { cursor: body.cursor, userSelect: body.userSelect };
    body.cursor = "col-resize";
    body.userSelect = "none";
    onDragChange?.(true);
    const move = (moveEvent: PointerEvent) => onResize(startWidth + direction * (moveEvent.clientX - startX));
    const end = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
      body.cursor = previous.cursor;
      body.userSelect = previous.userSelect;
      stop.current = null;
      onDragChange?.(false);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
    stop.current = end;
  };

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={Math.round(width)}
      data-window-drag-disabled="true"
      onPointerDown={onPointerDown}
      className={cx("absolute inset-y-0 z-20 w-1.5 cursor-col-resize transition-colors hover:bg-accent/30", className)}
    />
  );
}
