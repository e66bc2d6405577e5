// The main frame's column widths. The content column always keeps at least
// 420 pixels; within that, the right panel and the expanded sidebar stay
// inside their own bounds and never go below their minimum.
export const frameSizes = {
  rightPanelDefault: 300,
  rightPanelMin: 260,
  rightPanelMax: 640,
  sidebarDefault: 280,
  sidebarMin: 220,
  sidebarMax: 520,
  collapsedRail: 72,
  contentMin: 420,
  sideBySide: 1024,
} as const;

const clamp = (value: number, min: number, max: number) => Math.min(Math.max(value, min), max);

// `sidebarWidth` is the expanded width while the expanded sidebar is shown,
// the rail's width while it is collapsed, and 0 when the frame has no sidebar.
export function clampRightPanelWidth(wanted: number, windowWidth: number, sidebarWidth: number): number {
  const { rightPanelMin, rightPanelMax, contentMin } = frameSizes;
  return clamp(
    wanted,
    rightPanelMin,
    Math.max(rightPanelMin, Math.min(rightPanelMax, windowWidth - sidebarWidth - contentMin)),
  );
}

// `dockedPanelWidth` is 0 unless the right panel is shown docked.
export function clampSidebarWidth(wanted: number, windowWidth: number, dockedPanelWidth: number): number {
  const { sidebarMin, sidebarMax, contentMin } = frameSizes;
  return clamp(
    wanted,
    sidebarMin,
    Math.max(sidebarMin, Math.min(sidebarMax, windowWidth - dockedPanelWidth - contentMin)),
  );
}

export interface FrameWidthInput {
  storedSidebar: number | null;
  storedPanel: number | null;
  windowWidth: number;
  panelDocked: boolean;
  // What the sidebar occupies when the panel is clamped: null while the
  // expanded sidebar is shown (its own width counts), else the fixed width.
  fixedSidebarWidth: number | null;
}

export interface FrameWidths {
  sidebar: number;
  panel: number;
}

// Start-up widths: the sidebar against the stored panel (when docked), the
// panel against that sidebar, then the sidebar once more against the panel.
export function initialFrameWidths(input: FrameWidthInput): FrameWidths {
  const wantedSidebar = input.storedSidebar ?? frameSizes.sidebarDefault;
  const wantedPanel = input.storedPanel ?? frameSizes.rightPanelDefault;
  const docked = (panel: number) => (input.panelDocked ? panel : 0);
  let sidebar = clampSidebarWidth(wantedSidebar, input.windowWidth, docked(wantedPanel));
  const panel = clampRightPanelWidth(wantedPanel, input.windowWidth, input.fixedSidebarWidth ?? sidebar);
  sidebar = clampSidebarWidth(sidebar, input.windowWidth, docked(panel));
  return { sidebar, panel };
}
