export { bytesOf, Channel, IpcError, invoke, isDesktopShell, listen } from "./ipc";
export type { ByteReply, JsonValue } from "./ipc";
export { invokeChecked, unexpectedAnswerSentence } from "./invoke-checked";
export * from "./shell-operations";
export { exitApp, openExternalUrl, relaunchApp } from "./process-commands";
