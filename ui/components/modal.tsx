// The shared dialog. It is drawn only while open, over everything else, attached
// to the document body. A click on the dimmed backdrop never closes it. Escape
// closes the topmost dialog only while nothing has been typed into it and it is
// not busy writing, so a half-filled form is never lost to a stray key; its own
// close button and its owner close it at any time.
import { useEffect, useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { cx } from "./class-names";

export interface ModalProps {
  title: string;
  open: boolean;
  onClose: () => void;
  children?: ReactNode;
  contentClassName?: string;
  headerAccessory?: ReactNode;
  // A wide dialog holds a list beside an editor; the default suits one form.
  wide?: boolean;
  // While true (a save or a generation under way) Escape leaves the dialog open.
  busy?: boolean;
}

// The open dialogs, the last one on top; only it answers Escape.
const openDialogs: symbol[] = [];

function useEscapeToClose(open: boolean, busy: boolean, onClose: () => void) {
  const typed = useRef(false);
  const latest = useRef({ busy, onClose });
  latest.current = { busy, onClose };
  useEffect(() => {
    if (!open) return;
    typed.current = false;
    const self = Symbol("dialog");
    openDialogs.push(self);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || openDialogs.at(-1) !== self) return;
      if (typed.current || latest.current.busy) return;
      event.preventDefault();
      latest.current.onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      openDialogs.splice(openDialogs.indexOf(self), 1);
    };
  }, [open]);
  return () => {
    typed.current = true;
  };
}

export function Modal({
  title,
  open,
  onClose,
  children,
  contentClassName,
  headerAccessory,
  wide,
  busy = false,
}: ModalProps) {
  const titleId = useId();
  const markTyped = useEscapeToClose(open, busy, onClose);
  if (!open || typeof document === "undefined") return null;
  return createPortal(
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onInput={markTyped}
        className={cx(
          "flex max-h-[calc(100vh-2rem)] w-full flex-col overflow-hidden rounded-xl border border-line bg-surface shadow-2xl",
          wide ? "max-w-[60rem]" : "max-w-[32rem]",
        )}
      >
        <header className="flex shrink-0 items-center gap-3 border-b border-line px-5 py-3">
          <h2 id={titleId} className="flex-1 text-base font-semibold text-fg">
            {title}
          </h2>
          {headerAccessory}
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="rounded-md p-1 text-fg-muted hover:bg-surface-muted hover:text-fg"
          >
            <X className="size-4" aria-hidden />
          </button>
        </header>
        {/* min-h-0 lets the body shrink to the window and scroll instead of
            running past the dialog's bottom edge. */}
        <div className={cx("min-h-0 overflow-y-auto px-5 py-4 text-sm text-fg", contentClassName)}>{children}</div>
      </div>
    </div>,
    document.body,
  );
}
