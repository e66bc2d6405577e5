export { afterNextReply, bytesOf, Channel, IpcError, invoke, isDesktopShell, listen, onBeforeWindowClose } from "./ipc";
export type { ByteReply, JsonValue } from "./ipc";
export { invokeChecked, unexpectedAnswerSentence } from "./invoke-checked";
export { z } from "./schemas";
export * from "./shell-operations";
export { exitApp, openExternalUrl, relaunchApp } from "./process-commands";
export * from "./auth";
export * from "./velomar";
