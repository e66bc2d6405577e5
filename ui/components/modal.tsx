// The shared dialog. It is drawn only while open, over everything else, attached
// to the document body. It closes only through its own close button or its
// owner: neither Escape nor a click on the dimmed backdrop closes it, so a
// half-filled form is never lost to a stray key or click.
import { useId, type ReactNode } from "react";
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
}

export function Modal({ title, open, onClose, children, contentClassName, headerAccessory, wide }: ModalProps) {
  const titleId = useId();
  if (!open || typeof document === "undefined") return null;
  return createPortal(
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className={cx(
          "flex max-h-[calc(100vh-2rem)] w-full flex-col overflow-hidden rounded-xl border border-line bg-surface shadow-2xl",
          wide ? "max-w-[60rem]" : "max-w-[32rem]",
        )}
      >
        <header className="flex items-center gap-3 border-b border-line px-5 py-3">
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
        <div className={cx("overflow-y-auto px-5 py-4 text-sm text-fg", contentClassName)}>{children}</div>
      </div>
    </div>,
    document.body,
  );
}
