// What the window draws while the first navigation is still settling (the
// first-run guard waits for the storage configuration from the native side):
// the main frame's outline with the navigation pane's column and the window's
// own title bar, and no page yet. Its geometry is the frame's, so the real
// frame replaces it without a jump. It asks the native side for nothing, so a
// new installation, which goes on to the setup wizard, starts no workspace
// call from it.
import { StandaloneTitleBar } from "../../components";
import { narrowWindowQuery, useMediaQuery } from "../../components/media-query";
import { useAppStore } from "../../stores";
import { MainFrame } from "./main-frame";

const noPanel = () => undefined;

export function StartingFrame() {
  const narrow = useMediaQuery(narrowWindowQuery);
  const sidebarOpen = useAppStore((state) => state.sidebarOpen);
  const panelBehavior = useAppStore((state) => state.contextPanelBehavior);
  return (
    <MainFrame
      activeContentTabId=""
      sidebarExpanded={sidebarOpen && !narrow}
      sidebar={<div aria-hidden className="h-full" />}
      titleBar={<StandaloneTitleBar />}
      rightPanel={null}
      rightPanelBehavior={panelBehavior}
      rightPanelShown={false}
      onCloseRightPanel={noPanel}
    >
      {null}
    </MainFrame>
  );
}
