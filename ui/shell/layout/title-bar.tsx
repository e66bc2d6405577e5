// The drawn title bar of the main frame: the editor tabs, the tagline while few
// tabs are open, the theme, settings and about items, the panel toggles of the
// panels this build has, and the window buttons. Pressing on its empty parts
// moves the window.
import { Link } from "@tanstack/react-router";
import { Bell, Info, MessageSquare, Moon, Settings, Sun } from "lucide-react";
import { cx, startWindowDrag, WindowControls } from "../../components";
import { useAvailableUpdate } from "../../setup";
import { useAppStore } from "../../stores";
import { EditorTabStrip } from "../tabs/editor-tab-strip";
import type { ShellNavigate } from "../../routing";
import { themeAfterButtonClick, useResolvedTheme } from "../../components/theme";

// Which right-hand panels exist in this build; their toggles are drawn only for
// those, so no button opens an empty panel.
export interface TitleBarPanels {
  miniChat: boolean;
  miniChatShown: boolean;
  notifications: boolean;
}

const itemClasses =
  "flex size-8 items-center justify-center rounded-md text-fg-muted transition-colors hover:bg-surface-muted hover:text-fg";

export function TitleBar({ navigate, panels }: { navigate: ShellNavigate; panels: TitleBarPanels }) {
  const tabCount = useAppStore((state) => state.editorTabs.length);
  const setThemeMode = useAppStore((state) => state.setThemeMode);
  const miniChatPanelOpen = useAppStore((state) => state.miniChatPanelOpen);
  const toggleMiniChatPanel = useAppStore((state) => state.toggleMiniChatPanel);
  const toggleNotificationsPanel = useAppStore((state) => state.toggleNotificationsPanel);
  const attentionCount = useAppStore((state) => state.contextPanelNotificationsAttentionCount);
  const updateAvailable = useAvailableUpdate().available;
  const theme = useResolvedTheme();
  const themeLabel = theme === "light" ? "Dark mode" : "Light mode";

  return (
    <header
      className="flex h-9 shrink-0 select-none items-center gap-2 border-b border-line bg-surface-muted/60 pl-2"
      onMouseDown={startWindowDrag}
    >
      <EditorTabStrip navigate={navigate} />
      <div className="flex h-full min-w-6 flex-1 items-center justify-end gap-3">
        {tabCount < 3 && (
          <>
            <span className="truncate text-xs text-fg-subtle">Find direction. Take action.</span>
            <span className="h-4 w-px shrink-0 bg-line" aria-hidden />
          </>
        )}
      </div>
      <div className="flex shrink-0 items-center gap-0.5" data-tour-id="settings-about">
        <button
          type="button"
          aria-label={themeLabel}
          title={themeLabel}
          className={itemClasses}
          onClick={() => setThemeMode(themeAfterButtonClick(theme))}
        >
          {theme === "light" ? <Moon className="size-4" aria-hidden /> : <Sun className="size-4" aria-hidden />}
        </button>
        <Link
          to="/settings"
          aria-label="Settings"
          title="Settings"
          className={itemClasses}
          data-tour-id="settings-link"
        >
          <Settings className="size-4" aria-hidden />
        </Link>
        {updateAvailable ? (
          <Link
            to="/about"
            aria-label="About — update available"
            title="About — update available"
            className={cx(
              itemClasses,
              "w-auto gap-1 rounded-full bg-orange-500 px-2 text-white hover:bg-orange-600 hover:text-white",
            )}
          >
            <Info className="size-4" aria-hidden />
            <span className="text-xs font-semibold">Update</span>
          </Link>
        ) : (
          <Link to="/about" aria-label="About" title="About" className={itemClasses}>
            <Info className="size-4" aria-hidden />
          </Link>
        )}
        {panels.miniChat && (
          <button
            type="button"
            aria-label={miniChatPanelOpen ? "Hide mini-chat panel" : "Show mini-chat panel"}
            aria-expanded={panels.miniChatShown}
            title="Toggle mini-chat panel"
            className={itemClasses}
            onClick={toggleMiniChatPanel}
          >
            <MessageSquare className="size-4" aria-hidden />
          </button>
        )}
        {panels.notifications && (
          <button
            type="button"
            aria-label="Open notifications panel"
            title="Open notifications panel"
            className={cx(
              itemClasses,
              attentionCount > 0 && "w-auto gap-1 bg-red-600 px-2 text-white hover:bg-red-700 hover:text-white",
            )}
            onClick={toggleNotificationsPanel}
          >
            <Bell className="size-4" aria-hidden />
            {attentionCount > 0 && <span className="text-xs font-semibold">{attentionCount}</span>}
          </button>
        )}
      </div>
      <WindowControls />
    </header>
  );
}
