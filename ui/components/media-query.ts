// Watches a CSS media query from the first render on. Outside a browser (or
// where matchMedia is missing) the query never matches.
import { useSyncExternalStore } from "react";

function mediaQueryList(query: string): MediaQueryList | null {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" ? window.matchMedia(query) : null;
}

export function useMediaQuery(query: string): boolean {
  return useSyncExternalStore(
    (onChange) => {
      const list = mediaQueryList(query);
      list?.addEventListener("change", onChange);
      return () => list?.removeEventListener("change", onChange);
    },
    () => mediaQueryList(query)?.matches ?? false,
    () => false,
  );
}

export const narrowWindowQuery = "(max-width: 900px)";
export const prefersDarkQuery = "(prefers-color-scheme: dark)";
