// The window's minimise, maximise/restore and close buttons, drawn by the page
// because the window has no native frame, and the bare title bar of pages that
// stand outside the main frame (the setup wizard, the start-up error).
import { useCallback, useEffect, useState } from "react";
import { Copy, Minus, Square, X } from "lucide-react";
import { closeWindow, isWindowMaximized, minimizeWindow, toggleMaximizeWindow } from "../bridge";
import { cx } from "./class-names";
import { hasCustomWindowControls, startWindowDrag } from "./window-drag";

const buttonClasses =
  "flex h-9 w-11 items-center justify-center text-fg-muted transition-colors hover:bg-surface-muted hover:text-fg";

export function WindowControls() {
  const [maximized, setMaximized] = useState(false);
  const refresh = useCallback(() => {
    isWindowMaximized().then(setMaximized, () => {});
  }, []);

  // The window manager applies a maximise after the call returns, so the state
  // is read again whenever the window's size changes, not only after a click.
  useEffect(() => {
    if (!hasCustomWindowControls()) return;
    refresh();
    window.addEventListener("resize", refresh);
    return () => window.removeEventListener("resize", refresh);
  }, [refresh]);

  if (!hasCustomWindowControls()) return null;
  const ignore = () => {};
  return (
    <div className="flex h-9 shrink-0 items-stretch" data-window-drag-disabled="true">
      <button
        type="button"
        aria-label="Minimize window"
        title="Minimize"
        className={buttonClasses}
        onClick={() => minimizeWindow().catch(ignore)}
      >
        <Minus className="size-4" aria-hidden />
      </button>
      <button
        type="button"
        aria-label={maximized ? "Restore window" : "Maximize window"}
        title={maximized ? "Restore" : "Maximize"}
        className={buttonClasses}
        onClick={() => toggleMaximizeWindow().then(refresh, ignore)}
      >
        {maximized ? <Copy className="size-3.5" aria-hidden /> : <Square className="size-3.5" aria-hidden />}
      </button>
      <button
        type="button"
        aria-label="Close window"
        title="Close"
        className={cx(buttonClasses, "hover:bg-red-600 hover:text-white")}
        onClick={() => closeWindow().catch(ignore)}
      >
        <X className="size-4" aria-hidden />
      </button>
    </div>
  );
}

export function StandaloneTitleBar({ title = "Tavorin" }: { title?: string }) {
  if (!hasCustomWindowControls()) return null;
  return (
    <header
      className="flex h-9 shrink-0 select-none items-center border-b border-line bg-surface pl-4"
      onMouseDown={startWindowDrag}
    >
      <span className="flex-1 truncate text-xs font-semibold tracking-wide text-fg-muted">{title}</span>
      <WindowControls />
    </header>
  );
}
