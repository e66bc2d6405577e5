export { Channel, IpcError, invoke, isDesktopShell, listen } from "./ipc";
export type { JsonValue } from "./ipc";
export * from "./shell-operations";
