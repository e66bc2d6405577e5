// The widths of the main frame's sidebar and right panel: read from local
// storage at start, clamped against the window and each other, clamped again
// on every window resize, and written back whenever they change.
import { useEffect, useState } from "react";
import { readStoredWidth, uiPreferenceKeys, writeStoredWidth } from "../../stores/ui-preferences";
import {
  clampRightPanelWidth,
  clampSidebarWidth,
  frameSizes,
  initialFrameWidths,
  type FrameWidths,
} from "./frame-widths";

export interface FrameLayoutFacts {
  hasSidebar: boolean;
  sidebarExpanded: boolean;
  panelDocked: boolean;
}

const currentWindowWidth = () => (typeof window === "undefined" ? frameSizes.sideBySide : window.innerWidth);

export function useWindowWidth(): number {
  const [width, setWidth] = useState(currentWindowWidth);
  useEffect(() => {
    const onResize = () => setWidth(currentWindowWidth());
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return width;
}

export function useFrameWidths(facts: FrameLayoutFacts, windowWidth: number) {
  const fixedSidebar = !facts.hasSidebar ? 0 : facts.sidebarExpanded ? null : frameSizes.collapsedRail;
  const [widths, setWidths] = useState<FrameWidths>(() =>
    initialFrameWidths({
      storedSidebar: readStoredWidth(uiPreferenceKeys.expandedSidebarWidth),
      storedPanel: readStoredWidth(uiPreferenceKeys.rightPanelWidth),
      windowWidth,
      panelDocked: facts.panelDocked,
      fixedSidebarWidth: fixedSidebar,
    }),
  );
  const sidebarOccupies = (sidebar: number) => fixedSidebar ?? sidebar;
  const dockedPanel = (panel: number) => (facts.panelDocked ? panel : 0);

  const { panelDocked } = facts;
  useEffect(() => {
    setWidths((current) => {
      const sidebar = clampSidebarWidth(current.sidebar, windowWidth, panelDocked ? current.panel : 0);
      const panel = clampRightPanelWidth(current.panel, windowWidth, fixedSidebar ?? sidebar);
      return sidebar === current.sidebar && panel === current.panel ? current : { sidebar, panel };
    });
  }, [windowWidth, panelDocked, fixedSidebar]);

  useEffect(() => writeStoredWidth(uiPreferenceKeys.expandedSidebarWidth, widths.sidebar), [widths.sidebar]);
  useEffect(() => writeStoredWidth(uiPreferenceKeys.rightPanelWidth, widths.panel), [widths.panel]);

  return {
    widths,
    resizeSidebar: (wanted: number) =>
      setWidths((current) => ({
        ...current,
        sidebar: clampSidebarWidth(wanted, windowWidth, dockedPanel(current.panel)),
      })),
    resizePanel: (wanted: number) =>
      setWidths((current) => ({
        ...current,
        panel: clampRightPanelWidth(wanted, windowWidth, sidebarOccupies(current.sidebar)),
      })),
  };
}
