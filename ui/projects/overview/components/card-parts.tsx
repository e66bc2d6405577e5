// Pieces the overview cards are built from: the head, the empty text, a link
// row, and the position line with previous and next buttons of the cards that
// show one entry at a time.
import { useState, type ReactNode } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { cx } from "../../../components";

export function CardHead({
  title,
  description,
  accessory,
}: {
  title: string;
  description: string;
  accessory?: ReactNode;
}) {
  return (
    <header className="space-y-0.5 pr-28">
      <div className="flex items-center gap-2">
        <h2 className="text-sm font-semibold text-fg">{title}</h2>
        {accessory}
      </div>
      <p className="text-xs text-fg-muted">{description}</p>
    </header>
  );
}

export const EmptyText = ({ children }: { children: ReactNode }) => <p className="text-sm text-fg-muted">{children}</p>;

export function LinkRow({
  href,
  onOpen,
  children,
  className,
}: {
  href: string;
  onOpen(): void;
  children: ReactNode;
  className?: string;
}) {
  return (
    <a
      href={href}
      className={cx("block rounded-lg px-2 py-1.5 hover:bg-surface-muted", className)}
      onClick={(event) => {
        event.preventDefault();
        onOpen();
      }}
    >
      {children}
    </a>
  );
}

const stepButton = "rounded-md p-1 text-fg-subtle hover:bg-surface-muted hover:text-fg";

// One entry of a list at a time; the index wraps round both ways.
export function useStepper(count: number) {
  const [raw, setRaw] = useState(0);
  const index = count === 0 ? 0 : Math.min(raw, count - 1);
  return {
    index,
    previous: () => setRaw(count === 0 ? 0 : (index - 1 + count) % count),
    next: () => setRaw(count === 0 ? 0 : (index + 1) % count),
  };
}

export function StepControls({
  index,
  count,
  noun,
  onPrevious,
  onNext,
  extra,
}: {
  index: number;
  count: number;
  noun: string;
  onPrevious(): void;
  onNext(): void;
  extra?: string;
}) {
  return (
    <div className="flex items-center gap-2 text-xs text-fg-subtle">
      <span className="min-w-0 flex-1 truncate">{[`${index + 1} of ${count}`, extra].filter(Boolean).join(" · ")}</span>
      {count > 1 && (
        <>
          <button type="button" aria-label={`Previous ${noun}`} className={stepButton} onClick={onPrevious}>
            <ChevronLeft className="size-3.5" aria-hidden />
          </button>
          <button type="button" aria-label={`Next ${noun}`} className={stepButton} onClick={onNext}>
            <ChevronRight className="size-3.5" aria-hidden />
          </button>
        </>
      )}
    </div>
  );
}

export function Chip({ children }: { children: ReactNode }) {
  return (
    <span className="rounded-full border border-line px-2 py-0.5 text-[11px] font-medium text-fg-muted">
      {children}
    </span>
  );
}
