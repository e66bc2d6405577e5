// The page of the root route and so the frame around every page. On the setup
// path it draws only the setup wizard; everywhere else the main frame with the
// title bar, the editor tabs and the routed page. It also applies the theme
// and reads the window's stored preferences once at start.
import { Suspense, lazy, useCallback, useEffect, useState } from "react";
import { Outlet, useRouterState } from "@tanstack/react-router";
import { AppUpdateNotifier, LazySetupWizard, ProductTourController, useLegacyAssetMigration } from "../../setup";
import { useAppStore } from "../../stores";
import {
  readContextPanelBehavior,
  readDefaultTheme,
  uiPreferenceKeys,
  writePreference,
} from "../../stores/ui-preferences";
import { useLocationTab } from "../tabs/use-location-tab";
import { useShellNavigate } from "../../routing";
import { setupPath } from "../routes/first-run-guard";
import { CommandPalette } from "../palette/command-palette";
import { usePaletteShortcut } from "../palette/use-palette-shortcut";
import { Sidebar } from "../sidebar/sidebar";
import { MainFrame } from "./main-frame";
import { narrowWindowQuery, useMediaQuery } from "../../components/media-query";
import { useDocumentTheme } from "../../components/theme";
import { TitleBar, type TitleBarPanels } from "./title-bar";
import { ShellOverlays } from "../toasts/shell-overlays";
import { LazyAttentionCountWriter, LazyNotificationsPanel } from "../notifications/lazy-notifications";
import { MomentumStrip } from "../../momentum";
import { pathPieces } from "../../routing/editor-tab-location";
import { useRouteAccessHistory } from "../history/route-access-history";

// Under every page of a momentum project other than its overview, which shows
// the full momentum header instead.
function ProjectMomentumStrip({ pathname }: { pathname: string }) {
  const [first, projectId, section] = pathPieces(pathname);
  if (first !== "projects" || !projectId || !section || section === "overview") return null;
  return (
    <div className="mb-4 empty:hidden">
      <MomentumStrip projectId={projectId} />
    </div>
  );
}

// Reads the stored theme and panel behaviour once per start of the front end,
// then writes the panel behaviour back whenever it changes.
function useStartupPreferences() {
  useEffect(() => {
    const store = useAppStore.getState();
    const theme = readDefaultTheme();
    if (theme) store.setThemeMode(theme);
    const behavior = readContextPanelBehavior();
    store.setMiniChatPanelOpen(behavior === "window");
    store.setContextPanelBehavior(behavior);
  }, []);
  const behavior = useAppStore((state) => state.contextPanelBehavior);
  useEffect(() => writePreference(uiPreferenceKeys.contextPanelBehavior, behavior), [behavior]);
}

// The mini chat loads with the assistant's code the first time it is shown.
const LazyMiniChat = lazy(() => import("../../assistant/components/mini-chat-panel"));
const miniChatPanel = (
  <Suspense fallback={null}>
    <LazyMiniChat />
  </Suspense>
);
const framePanels = { miniChat: true, notifications: true } as const;

function ApplicationFrame() {
  const navigate = useShellNavigate();
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  useRouteAccessHistory(pathname);
  const tab = useLocationTab();
  const narrow = useMediaQuery(narrowWindowQuery);
  const sidebarOpen = useAppStore((state) => state.sidebarOpen);
  const miniChatPanelOpen = useAppStore((state) => state.miniChatPanelOpen);
  const panelBehavior = useAppStore((state) => state.contextPanelBehavior);
  const setMiniChatPanelOpen = useAppStore((state) => state.setMiniChatPanelOpen);
  const activeProjectId = useAppStore((state) => state.activeProjectId);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const closePalette = useCallback(() => setPaletteOpen(false), []);
  usePaletteShortcut(paletteOpen, setPaletteOpen);
  const rightPanel = miniChatPanel;
  const panels: TitleBarPanels = { ...framePanels, miniChatShown: miniChatPanelOpen && !narrow };

  return (
    <>
      <MainFrame
        activeContentTabId={tab.id}
        sidebarExpanded={sidebarOpen && !narrow}
        sidebar={<Sidebar forceCollapsed={narrow} notificationsPanel={panels.notifications} />}
        titleBar={<TitleBar navigate={navigate} panels={panels} />}
        rightPanel={rightPanel}
        rightPanelBehavior={panelBehavior}
        rightPanelShown={miniChatPanelOpen && !narrow}
        onCloseRightPanel={() => setMiniChatPanelOpen(false)}
      >
        <ProjectMomentumStrip pathname={pathname} />
        <Outlet />
      </MainFrame>
      <CommandPalette open={paletteOpen} onClose={closePalette} activeProjectId={activeProjectId} navigate={navigate} />
    </>
  );
}

export function RootLayout() {
  useDocumentTheme();
  useStartupPreferences();
  useLegacyAssetMigration();
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  if (pathname === setupPath) return <LazySetupWizard />;
  return (
    <>
      <ShellOverlays />
      <LazyAttentionCountWriter />
      <AppUpdateNotifier />
      <ApplicationFrame />
      <ProductTourController />
      <LazyNotificationsPanel miniChat={framePanels.miniChat} />
    </>
  );
}
