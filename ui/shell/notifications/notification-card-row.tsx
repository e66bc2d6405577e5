// One notification card in the notifications panel: a stripe for unread
// cards, the source's badge, the line "source · category · time", the
// headline and the body, and a dismiss button that shows on hover or focus.
import type { ReactNode } from "react";
import { X } from "lucide-react";
import { cx } from "../../components";
import { caughtUpCardId } from "./notification-card";
import type { NotificationCard, NotificationCategory } from "./notification-types";
import { relativeTimeLabel } from "./relative-time";

export const productName = "Tavorin";

export const notificationCategoryLabels: Record<NotificationCategory, string> = {
  insights: "Insights",
  setup: "Setup",
  system: "System",
  tasks: "Tasks",
  tip: "Tip",
};

export interface NotificationCardRowProps {
  card: NotificationCard;
  // null for a card that leads nowhere yet: it is shown, not offered.
  onActivate: ((card: NotificationCard) => void) | null;
  onDismiss: (card: NotificationCard) => void;
  // The project's badge, when its appearance is known.
  projectBadge?: ReactNode;
  showProject: boolean;
  now?: number;
}

export function notificationSource(card: NotificationCard): string {
  if (card.scope === "global") return productName;
  return card.projectName?.trim() || "Project";
}

function stripeClass(card: NotificationCard): string {
  if (!card.unread || card.id === caughtUpCardId) return "bg-transparent";
  return card.tone === "warning" ? "bg-amber-500" : "bg-accent";
}

function Avatar({ card, projectBadge }: { card: NotificationCard; projectBadge?: ReactNode }) {
  if (card.scope === "global") {
    return (
      <span className="flex size-7 shrink-0 items-center justify-center rounded-full bg-accent/15 text-[0.625rem] font-bold text-accent">
        {productName.slice(0, 2).toUpperCase()}
      </span>
    );
  }
  if (projectBadge) return <span className="flex size-7 shrink-0 items-center justify-center">{projectBadge}</span>;
  return <span className="size-7 shrink-0 rounded-full border border-line bg-surface-muted" aria-hidden />;
}

const bodyClasses = "flex min-w-0 flex-1 items-start gap-2.5 py-2.5 pr-8 pl-2.5";

export function NotificationCardRow({
  card,
  onActivate,
  onDismiss,
  projectBadge,
  showProject,
  now,
}: NotificationCardRowProps) {
  const source = notificationSource(card);
  const time = relativeTimeLabel(card.triggeredAt, now);
  const caughtUp = card.id === caughtUpCardId;
  const line = [showProject || card.scope === "global" ? source : null, notificationCategoryLabels[card.category], time]
    .filter(Boolean)
    .join(" · ");
  const content = (body: string) => (
    <>
      <Avatar card={card} projectBadge={projectBadge} />
      <span className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="truncate text-[0.6875rem] text-fg-subtle">{line}</span>
        <span className="text-sm leading-snug font-semibold text-fg">{card.headline}</span>
        <span className="line-clamp-2 text-xs leading-snug text-fg-muted">{body}</span>
      </span>
    </>
  );
  return (
    <div className="group relative flex items-stretch overflow-hidden rounded-lg border border-line bg-surface hover:bg-surface-muted/60">
      <span className={cx("w-[3px] shrink-0", stripeClass(card))} aria-hidden />
      {onActivate ? (
        <button
          type="button"
          aria-label={`${source}, ${card.headline}, ${time}`}
          className={cx(
            bodyClasses,
            "text-left focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-accent/50 focus-visible:ring-inset",
          )}
          onClick={() => onActivate(card)}
        >
          {content(caughtUp ? `${card.body} — tap to ask what to focus on.` : card.body)}
        </button>
      ) : (
        <div className={bodyClasses}>{content(card.body)}</div>
      )}
      {!caughtUp && (
        <button
          type="button"
          aria-label={`Dismiss ${card.headline}`}
          title="Dismiss"
          className="absolute top-1.5 right-1.5 rounded-md p-1 text-fg-subtle opacity-0 transition-opacity group-hover:opacity-100 hover:bg-surface-raised hover:text-fg focus-visible:opacity-100"
          onClick={() => onDismiss(card)}
        >
          <X className="size-3.5" aria-hidden />
        </button>
      )}
    </div>
  );
}

export function NotificationGroupHeader({
  projectName,
  projectBadge,
}: {
  projectName: string;
  projectBadge?: ReactNode;
}) {
  return (
    <div className="sticky top-0 z-10 flex items-center gap-2 bg-surface/95 px-1 py-1.5 backdrop-blur">
      {projectBadge}
      <span className="truncate text-[0.6875rem] font-semibold tracking-wider text-fg-subtle uppercase [font-variant:small-caps]">
        {projectName}
      </span>
    </div>
  );
}
