// The window's theme. The document element's `data-theme` always holds the
// resolved theme, "light" or "dark"; in "system" mode it follows the operating
// system's preference, also when that changes while the window is open.
import { useEffect } from "react";
import { useAppStore, type ResolvedTheme, type ThemeMode } from "../stores";
import { prefersDarkQuery, useMediaQuery } from "./media-query";

export function resolveThemeMode(mode: ThemeMode, systemPrefersDark: boolean): ResolvedTheme {
  if (mode === "system") return systemPrefersDark ? "dark" : "light";
  return mode;
}

export function useResolvedTheme(): ResolvedTheme {
  const mode = useAppStore((state) => state.themeMode);
  return resolveThemeMode(mode, useMediaQuery(prefersDarkQuery));
}

export function useDocumentTheme(): ResolvedTheme {
  const theme = useResolvedTheme();
  useEffect(() => {
    const root = document.documentElement;
    root.dataset.theme = theme;
    root.style.colorScheme = theme;
  }, [theme]);
  return theme;
}

// The theme that one click of the title-bar button shows. The store's toggle
// turns "system" into "dark" whatever the system shows, which on a dark desktop
// would leave the "Light mode" button without visible effect; the button
// therefore always asks for the opposite of what is on screen.
export const themeAfterButtonClick = (resolved: ResolvedTheme): ThemeMode => (resolved === "dark" ? "light" : "dark");
