// Long lists (a board stack of thousands of cards, a Gantt chart of thousands
// of rows) draw their first items and more as the reader scrolls towards the
// end: a marker after the drawn items asks for the next step once it comes
// within a screen of the viewport. The page so shows its first content as
// quickly for ten thousand items as for a hundred, and the main thread is never
// held by drawing rows nobody sees. Where the browser cannot watch the marker,
// every item is drawn.
//
// The watched element covers the last two screens' height of what is drawn
// (reaching upwards from the end, so it adds nothing to scroll): the lists sit
// in scrolling panes, which clip what the observer sees, so a margin around the
// viewport would not let it look ahead.
import { startTransition, useCallback, useEffect, useState } from "react";

export const growingListStep = 100;

export interface GrowingList {
  // How many items to draw.
  count: number;
  // Goes on an element right after the drawn items, while more remain.
  marker: (element: Element | null) => void;
  hasMore: boolean;
}

export function useGrowingList(total: number, step: number = growingListStep): GrowingList {
  const watchable = typeof IntersectionObserver !== "undefined";
  const [wanted, setWanted] = useState(step);
  const [element, setElement] = useState<Element | null>(null);
  const count = watchable ? Math.min(total, wanted) : total;
  const hasMore = count < total;
  // Observed afresh after every step, so a marker still in view asks again.
  useEffect(() => {
    if (!element || !hasMore) return;
    const observer = new IntersectionObserver((entries) => {
      // Drawn as a transition: the next items are not urgent, and several
      // lists growing at once (a board's stacks) would otherwise hold the
      // main thread for one long render.
      if (entries.some((entry) => entry.isIntersecting)) startTransition(() => setWanted((current) => current + step));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, hasMore, count, step]);
  const marker = useCallback((next: Element | null) => setElement(next), []);
  return { count, marker, hasMore };
}

// What is watched, inside a marker that takes no room; it lets every pointer
// event through to the items it lies over.
export function GrowingListLookahead({ list }: { list: GrowingList }) {
  return <div ref={list.marker} className="pointer-events-none absolute inset-x-0 bottom-0 h-[200vh]" />;
}

// The marker itself, for lists whose items are plain blocks.
export function GrowingListMarker({ list }: { list: GrowingList }) {
  if (!list.hasMore) return null;
  return (
    <div aria-hidden data-growing-list-marker className="relative h-0 w-full">
      <GrowingListLookahead list={list} />
    </div>
  );
}
