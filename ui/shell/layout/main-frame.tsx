// The frame around every page: an optional sidebar column, the title bar, the
// scrolling content area and an optional right-hand panel, docked as a column
// or floating over the content. Side panels are laid out only from 1024 pixels
// wide. The content area remembers its scroll position per tab. Each panel
// has its own error boundary, so a failing panel shows its sentence and a
// retry while the others stay usable.
import { useState, type ReactNode } from "react";
import { cx, PanelErrorBoundary, StandaloneTitleBar } from "../../components";
import type { ContextPanelBehavior } from "../../stores";
import { frameSizes } from "./frame-widths";
import { ResizeHandle } from "./resize-handle";
import { useFrameWidths, useWindowWidth } from "./use-frame-widths";
import { useTabScrollMemory } from "./use-tab-scroll-memory";

export interface MainFrameProps {
  activeContentTabId: string;
  sidebarExpanded: boolean;
  sidebar: ReactNode | null;
  titleBar: ReactNode;
  children: ReactNode;
  rightPanel: ReactNode | null;
  rightPanelBehavior: ContextPanelBehavior;
  rightPanelShown: boolean;
  onCloseRightPanel: () => void;
}

export function MainFrame(props: MainFrameProps) {
  const windowWidth = useWindowWidth();
  const wide = windowWidth >= frameSizes.sideBySide;
  const hasSidebar = props.sidebar !== null;
  const panelShown = wide && props.rightPanel !== null && props.rightPanelShown;
  const docked = panelShown && props.rightPanelBehavior === "window";
  const { widths, resizeSidebar, resizePanel } = useFrameWidths(
    { hasSidebar, sidebarExpanded: props.sidebarExpanded, panelDocked: docked },
    windowWidth,
  );
  const [draggingSidebar, setDraggingSidebar] = useState(false);
  const content = useTabScrollMemory(props.activeContentTabId);

  const sidebarColumn = props.sidebarExpanded ? widths.sidebar : frameSizes.collapsedRail;
  const stacked = hasSidebar && props.sidebarExpanded && !wide;
  const columns = !hasSidebar ? "minmax(0, 1fr)" : stacked ? "minmax(0, 1fr)" : `${sidebarColumn}px minmax(0, 1fr)`;

  return (
    <div
      className={cx(
        "grid h-screen w-screen overflow-hidden bg-canvas text-fg",
        !draggingSidebar && "transition-[grid-template-columns] duration-200",
      )}
      style={{ gridTemplateColumns: columns }}
    >
      {hasSidebar && (
        <div className={cx("relative min-h-0 border-r border-line bg-surface", wide && "sticky top-0 h-screen")}>
          <PanelErrorBoundary panel="navigation pane">{props.sidebar}</PanelErrorBoundary>
          {wide && props.sidebarExpanded && (
            <ResizeHandle
              label="Resize navigation pane"
              width={widths.sidebar}
              direction={1}
              onResize={resizeSidebar}
              onDragChange={setDraggingSidebar}
              className="-right-0.5"
            />
          )}
        </div>
      )}
      <div className="flex min-h-0 min-w-0 flex-col">
        <PanelErrorBoundary panel="title bar" keep={<StandaloneTitleBar />}>
          {props.titleBar}
        </PanelErrorBoundary>
        <div className="flex min-h-0 flex-1">
          <div className="relative min-w-0 flex-1">
            <main ref={content.ref} onScroll={content.onScroll} className="absolute inset-0 overflow-y-auto p-6">
              <PanelErrorBoundary panel="page">{props.children}</PanelErrorBoundary>
            </main>
            {panelShown && !docked && (
              <>
                <button
                  type="button"
                  aria-label="Close mini-chat panel"
                  className="absolute inset-0 z-30 cursor-default bg-transparent"
                  onClick={props.onCloseRightPanel}
                />
                <div
                  className="absolute inset-y-6 right-6 z-40 overflow-hidden rounded-xl border border-line bg-surface shadow-2xl"
                  style={{ width: widths.panel }}
                >
                  <ResizeHandle
                    label="Resize mini-chat panel"
                    width={widths.panel}
                    direction={-1}
                    onResize={resizePanel}
                    className="left-0"
                  />
                  <PanelErrorBoundary panel="mini-chat panel">{props.rightPanel}</PanelErrorBoundary>
                </div>
              </>
            )}
          </div>
          {docked && (
            <div className="relative shrink-0 border-l border-line bg-surface" style={{ width: widths.panel }}>
              <ResizeHandle
                label="Resize context panel"
                width={widths.panel}
                direction={-1}
                onResize={resizePanel}
                className="-left-0.5"
              />
              <aside aria-label="Mini-chat panel" className="h-full min-h-0 overflow-hidden">
                <PanelErrorBoundary panel="mini-chat panel">{props.rightPanel}</PanelErrorBoundary>
              </aside>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
