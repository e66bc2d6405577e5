export { Channel, IpcError, invoke, isDesktopShell, listen } from "./ipc";
export type { JsonValue } from "./ipc";
export { invokeChecked, unexpectedAnswerSentence } from "./invoke-checked";
export * from "./shell-operations";
