// Ctrl+K or Cmd+K anywhere opens the command palette, unless the key press
// comes from a text field or an editable element; the open palette closes
// itself on the same keys.
import { useEffect, useRef } from "react";
import { isEditableTarget, isPaletteShortcut } from "./command-palette";

export function usePaletteShortcut(open: boolean, setOpen: (open: boolean) => void): void {
  const openRef = useRef(open);
  openRef.current = open;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (openRef.current || !isPaletteShortcut(event) || isEditableTarget(event.target)) return;
      event.preventDefault();
      setOpen(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [setOpen]);
}
