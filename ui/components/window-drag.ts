// The frameless window is moved by pressing on the drawn title bar. Presses on
// anything the user means to click (buttons, links, fields, tabs and other
// elements marked as not draggable) keep their own meaning.
import type { MouseEvent as ReactMouseEvent } from "react";
import { isDesktopShell, startDraggingWindow } from "../bridge";

const interactiveSelector = [
  "button",
  "a",
  "input",
  "textarea",
  "select",
  "option",
  "summary",
  '[role="button"]',
  '[contenteditable="true"]',
  '[data-window-drag-disabled="true"]',
].join(",");

// A Mac by the navigator's platform or user agent: there the system draws its
// own window buttons.
export function isMacPlatform(
  nav: Pick<Navigator, "platform" | "userAgent"> | undefined = globalThis.navigator,
): boolean {
  if (!nav) return false;
  return /Mac|iPhone|iPad|iPod/.test(nav.platform ?? "") || (nav.userAgent ?? "").includes("Mac");
}

export const hasCustomWindowControls = () => isDesktopShell() && !isMacPlatform();

export function startWindowDrag(event: ReactMouseEvent<HTMLElement>): void {
  if (!isDesktopShell() || event.button !== 0 || event.defaultPrevented) return;
  const target = event.target as Element | null;
  if (!target || typeof target.closest !== "function" || target.closest(interactiveSelector)) return;
  event.preventDefault();
  startDraggingWindow().catch(() => {});
}
