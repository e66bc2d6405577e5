// The command palette: a small dialog over the whole window with three quick
// actions that jump to where the work is done, for the active project when
// there is one. It keeps no state; the root layout owns whether it is open.
import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import type { ShellNavigate } from "../../routing";

export interface QuickAction {
  title: string;
  hint: string;
  to: string;
}

export function quickActions(activeProjectId: string | null): QuickAction[] {
  const artifacts = activeProjectId ? `/projects/${activeProjectId}/actions` : null;
  return [
    { title: "Go to project", hint: "Open home to pick a project", to: "/home" },
    {
      title: "Open artifact",
      hint: artifacts ? "Jump to Artifacts for the active project" : "Search, or select a project first",
      to: artifacts ?? "/search",
    },
    {
      title: "Create task",
      hint: artifacts ? "Open Artifacts to add work items" : "Open home to choose a project first",
      to: artifacts ?? "/home",
    },
  ];
}

export const isPaletteShortcut = (event: KeyboardEvent) =>
  (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k";

export interface CommandPaletteProps {
  open: boolean;
  onClose: () => void;
  activeProjectId: string | null;
  navigate: ShellNavigate;
}

export function CommandPalette({ open, onClose, activeProjectId, navigate }: CommandPaletteProps) {
  const field = useRef<HTMLInputElement>(null);
  const pressedOnBackdrop = useRef(false);
  useEffect(() => {
    if (!open) return;
    field.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" || isPaletteShortcut(event)) {
        event.preventDefault();
        // The palette lies above the notifications panel: its Escape closes
        // the palette alone.
        event.stopPropagation();
        onClose();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [open, onClose]);
  if (!open) return null;

  return createPortal(
    <div
      className="fixed inset-0 z-[130] flex items-start justify-center bg-black/40 px-4 pt-[15vh]"
      onMouseDown={(event) => (pressedOnBackdrop.current = event.target === event.currentTarget)}
      onMouseUp={(event) => {
        if (pressedOnBackdrop.current && event.target === event.currentTarget) onClose();
        pressedOnBackdrop.current = false;
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Command palette"
        className="w-full max-w-lg overflow-hidden rounded-xl border border-line bg-surface shadow-2xl"
      >
        <div className="flex items-center gap-2 border-b border-line px-3">
          <input
            ref={field}
            aria-label="Command palette"
            placeholder="Search commands…"
            className="h-12 min-w-0 flex-1 bg-transparent text-sm text-fg outline-none placeholder:text-fg-subtle"
          />
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="rounded-md p-1 text-fg-muted hover:bg-surface-muted hover:text-fg"
          >
            <X className="size-4" aria-hidden />
          </button>
        </div>
        <div className="p-2">
          <h2 className="px-2 pb-1 pt-1 text-[11px] font-semibold uppercase tracking-wider text-fg-subtle">
            Quick actions
          </h2>
          {quickActions(activeProjectId).map((action) => (
            <button
              key={action.title}
              type="button"
              className="block w-full rounded-lg px-3 py-2 text-left hover:bg-surface-muted focus-visible:bg-surface-muted focus-visible:outline-none"
              onClick={() => {
                onClose();
                navigate(action.to);
              }}
            >
              <span className="block text-sm font-semibold text-fg">{action.title}</span>
              <span className="block text-xs text-fg-muted">{action.hint}</span>
            </button>
          ))}
        </div>
        <footer className="flex items-center gap-1 border-t border-line px-4 py-2 text-[11px] text-fg-subtle">
          <kbd className="rounded border border-line px-1 font-sans">Esc</kbd>
          <span>to close ·</span>
          <kbd className="rounded border border-line px-1 font-sans">⌘K</kbd>
          <span>/</span>
          <kbd className="rounded border border-line px-1 font-sans">Ctrl K</kbd>
        </footer>
      </div>
    </div>,
    document.body,
  );
}

// Whether a key press came from a place where typing goes: there Ctrl+K is left
// to the field.
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable;
}
