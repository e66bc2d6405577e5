// The drop-down menus of the artifact toolbar. One menu is open at a time; a
// pointer press or focus outside the toolbar closes it.
import { ChevronDown } from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
import { cx } from "../../../../components";

export function useOutsideClose(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const outside = (event: Event) => {
      if (ref.current && event.target instanceof Node && !ref.current.contains(event.target)) close();
    };
    document.addEventListener("pointerdown", outside);
    document.addEventListener("focusin", outside);
    return () => {
      document.removeEventListener("pointerdown", outside);
      document.removeEventListener("focusin", outside);
    };
  }, [open, close]);
  return ref;
}

export function ToolbarMenu({
  label,
  open,
  onToggle,
  children,
  wide,
}: {
  label: string;
  open: boolean;
  onToggle(): void;
  children: ReactNode;
  wide?: boolean;
}) {
  return (
    <div className="relative">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={onToggle}
        className={cx(
          "inline-flex h-8 items-center gap-1 rounded-md px-3 text-sm font-medium hover:bg-surface-muted",
          open && "bg-surface-muted",
        )}
      >
        {label} <ChevronDown className="size-3.5" aria-hidden />
      </button>
      {open && (
        <div
          role="menu"
          aria-label={label}
          className={cx(
            "absolute z-30 mt-1 rounded-lg border border-line bg-surface p-1 shadow-lg",
            wide ? "w-72" : "w-56",
          )}
        >
          {children}
        </div>
      )}
    </div>
  );
}

export function MenuItem({
  children,
  onSelect,
  disabled,
}: {
  children: ReactNode;
  onSelect?(): void;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      disabled={disabled}
      onClick={onSelect}
      className="flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-surface-muted disabled:cursor-default disabled:opacity-60 disabled:hover:bg-transparent"
    >
      {children}
    </button>
  );
}

export function ZoomControl({
  value,
  min,
  max,
  onChange,
}: {
  value: number;
  min: number;
  max: number;
  onChange(value: number): void;
}) {
  const percent = Math.round(value * 100);
  const set = (next: number) => onChange(Math.min(max, Math.max(min, Math.round(next * 100) / 100)));
  return (
    <div className="flex items-center gap-1" aria-label="Zoom">
      <button
        type="button"
        aria-label="Zoom out"
        disabled={value <= min}
        onClick={() => set(value - 0.05)}
        className="size-7 rounded-md hover:bg-surface-muted disabled:opacity-40"
      >
        −
      </button>
      <input
        type="range"
        aria-label="Zoom level"
        min={Math.round(min * 100)}
        max={Math.round(max * 100)}
        step={5}
        value={percent}
        onChange={(event) => set(Number(event.target.value) / 100)}
        className="w-24"
      />
      <span className="w-10 text-xs text-fg-muted">{percent}%</span>
      <button
        type="button"
        aria-label="Zoom in"
        disabled={value >= max}
        onClick={() => set(value + 0.05)}
        className="size-7 rounded-md hover:bg-surface-muted disabled:opacity-40"
      >
        +
      </button>
    </div>
  );
}
