// The shell operations the window is granted: window actions and queries, the
// application's identity and the links present at launch. Anything else of the
// shell is refused with "Command <operation> not allowed by ACL".
import { invoke } from "./ipc";

const op = <T>(family: string, name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:${family}|${name}`, args);

export const minimizeWindow = () => op<null>("window", "minimize");
export const toggleMaximizeWindow = () => op<null>("window", "toggle_maximize");
export const closeWindow = () => op<null>("window", "close");
export const startDraggingWindow = () => op<null>("window", "start_dragging");
export const isWindowMaximized = () => op<boolean>("window", "is_maximized");
export const windowInnerSize = () => op<{ width: number; height: number }>("window", "inner_size");
export const windowTitle = () => op<string>("window", "title");

export const appName = () => op<string>("app", "name");
export const appVersion = () => op<string>("app", "version");
export const appIdentifier = () => op<string>("app", "identifier");

export const currentDeepLinks = () => op<string[] | null>("deep-link", "get_current");

// Emits an event that the page's own listeners (and native listeners) receive.
export const emitEvent = (event: string, payload: unknown) => op<null>("event", "emit", { event, payload });
