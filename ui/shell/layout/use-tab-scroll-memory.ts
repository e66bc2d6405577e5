// Keeps the content area's scroll position per tab. Scrolling saves at most
// once per animation frame; switching tabs saves the tab being left, then puts
// the new tab's position (0 when none) in place before the page is painted.
import { useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { useAppStore } from "../../stores";

export function useTabScrollMemory(activeTabId: string) {
  const ref = useRef<HTMLElement | null>(null);
  const lastTop = useRef(0);
  const pendingFrame = useRef<number | null>(null);
  const shownTab = useRef(activeTabId);

  const save = useCallback(() => {
    pendingFrame.current = null;
    const store = useAppStore.getState();
    // A tab closed meanwhile keeps no position.
    if (store.editorTabs.some((tab) => tab.id === shownTab.current)) {
      store.setWorkspaceScrollTop(shownTab.current, lastTop.current);
    }
  }, []);

  const onScroll = useCallback(() => {
    lastTop.current = ref.current?.scrollTop ?? 0;
    if (pendingFrame.current === null) pendingFrame.current = requestAnimationFrame(save);
  }, [save]);

  useLayoutEffect(() => {
    if (shownTab.current === activeTabId) return;
    if (pendingFrame.current !== null) cancelAnimationFrame(pendingFrame.current);
    save();
    shownTab.current = activeTabId;
    const top = useAppStore.getState().workspaceScrollTopByTabId[activeTabId] ?? 0;
    lastTop.current = top;
    if (ref.current) ref.current.scrollTop = top;
  }, [activeTabId, save]);

  useEffect(
    () => () => {
      if (pendingFrame.current !== null) {
        cancelAnimationFrame(pendingFrame.current);
        save();
      }
    },
    [save],
  );

  return { ref, onScroll };
}
