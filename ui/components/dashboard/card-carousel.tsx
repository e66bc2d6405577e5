// A stack's rotation through its cards: one card at a time, advancing every
// interval while there are two or more cards, the pointer is not over the
// stack, focus is not inside it and the user has not paused it. A single card
// shows without controls. The index and pause may be held by the page (so a
// stack resumes where it was), else the carousel keeps them itself.
import { useEffect, useEffectEvent, useState, type ReactNode } from "react";
import { ChevronLeft, ChevronRight, Pause, Play } from "lucide-react";
import { cx } from "../class-names";
import type { DashboardCard } from "./dashboard-layout";

export interface CardCarouselProps {
  cards: DashboardCard[];
  intervalMs: number;
  renderCard(card: DashboardCard): ReactNode;
  titleOf(card: DashboardCard): string;
  dotLabel(position: number): string;
  emptyText: string;
  // The line under the card; the card's title and its position unless given.
  caption?(card: DashboardCard, position: number, count: number): string;
  // Names what the step and pause buttons act on ("Previous card").
  controlNoun?: string;
  // Makes the rotating part a polite live region with this name.
  regionLabel?: string;
  index?: number;
  paused?: boolean;
  onIndexChange?(index: number): void;
  onPausedChange?(paused: boolean): void;
}

const controlClasses = "rounded-md p-1 text-fg-subtle hover:bg-surface-muted hover:text-fg";

export function CardCarousel(props: CardCarouselProps) {
  const { cards, intervalMs } = props;
  const [ownIndex, setOwnIndex] = useState(0);
  const [ownPaused, setOwnPaused] = useState(false);
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const rawIndex = props.index ?? ownIndex;
  const paused = props.paused ?? ownPaused;
  const count = cards.length;
  const index = count === 0 ? 0 : Math.min(rawIndex, count - 1);
  const setIndex = (next: number) => {
    setOwnIndex(next);
    props.onIndexChange?.(next);
  };
  const setPaused = (next: boolean) => {
    setOwnPaused(next);
    props.onPausedChange?.(next);
  };

  const running = count >= 2 && !hovered && !focused && !paused && intervalMs > 0;
  const advance = useEffectEvent(() => setIndex((index + 1) % count));
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(advance, intervalMs);
    return () => clearInterval(timer);
    // Restarts with each step, so a manual step gives the new card a full interval.
  }, [running, index, count, intervalMs]);

  if (count === 0) return <p className="p-4 text-sm text-fg-muted">{props.emptyText}</p>;
  const card = cards[index]!;
  if (count === 1) return <div className="flex min-h-0 flex-1 flex-col">{props.renderCard(card)}</div>;
  const noun = props.controlNoun ?? "card";
  const pauseLabel = props.controlNoun
    ? `${paused ? "Play" : "Pause"} ${noun} rotation`
    : paused
      ? "Resume rotation"
      : "Pause rotation";
  return (
    <div
      role={props.regionLabel ? "region" : undefined}
      aria-label={props.regionLabel}
      aria-live={props.regionLabel ? "polite" : undefined}
      className="flex min-h-0 flex-1 flex-col"
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onFocus={() => setFocused(true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(false);
      }}
    >
      <div className="flex min-h-0 flex-1 flex-col">{props.renderCard(card)}</div>
      <div className="flex items-center gap-2 border-t border-line px-3 py-1.5">
        <span className="min-w-0 flex-1 truncate text-xs text-fg-subtle">
          {props.caption ? props.caption(card, index + 1, count) : `${props.titleOf(card)} · ${index + 1} of ${count}`}
        </span>
        <div className="flex items-center gap-1">
          {cards.map((dot, position) => (
            <button
              key={dot.id}
              type="button"
              aria-label={props.dotLabel(position + 1)}
              aria-current={position === index ? "true" : undefined}
              className={cx("size-1.5 rounded-full", position === index ? "bg-accent" : "bg-line hover:bg-fg-subtle")}
              onClick={() => setIndex(position)}
            />
          ))}
        </div>
        <button
          type="button"
          aria-label={`Previous ${noun}`}
          className={controlClasses}
          onClick={() => setIndex(index === 0 ? count - 1 : index - 1)}
        >
          <ChevronLeft className="size-3.5" aria-hidden />
        </button>
        <button
          type="button"
          aria-label={pauseLabel}
          aria-pressed={paused}
          className={controlClasses}
          onClick={() => setPaused(!paused)}
        >
          {paused ? <Play className="size-3.5" aria-hidden /> : <Pause className="size-3.5" aria-hidden />}
        </button>
        <button
          type="button"
          aria-label={`Next ${noun}`}
          className={controlClasses}
          onClick={() => setIndex((index + 1) % count)}
        >
          <ChevronRight className="size-3.5" aria-hidden />
        </button>
      </div>
    </div>
  );
}
