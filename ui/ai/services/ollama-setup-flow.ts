// The local Ollama set-up as a small state machine: the status check, the
// confirmed and verified install and the start of the server, each moving the
// state on. The flows take their commands and their pauses as arguments so
// they can be followed step by step; the setup wizard's card and the
// assistant's banner only draw the state.
import type { OllamaStatus } from "../api/ollama-server-commands";

export type OllamaSetupState =
  "checking" | "detected" | "not-running" | "not-found" | "installing" | "verifying" | "install-failed" | "complete";

export interface OllamaSetupPorts {
  check: () => Promise<OllamaStatus>;
  install: () => Promise<{ success: boolean; message: string }>;
  start: () => Promise<void>;
  pause: (ms: number) => Promise<void>;
  update: (state: OllamaSetupState, status?: OllamaStatus | null, installError?: string) => void;
}

export const installCancelledMessage = "Ollama installation was cancelled.";
export const pauseAfterInstallMs = 4000;
export const pauseAfterStartMs = 3000;

const stateOfStatus = (status: OllamaStatus): OllamaSetupState =>
  status.installed && status.running ? "detected" : status.installed ? "not-running" : "not-found";

// Any failure of the status check reads as "not found".
export async function runOllamaCheck(ports: OllamaSetupPorts): Promise<OllamaSetupState> {
  ports.update("checking");
  try {
    const status = await ports.check();
    const state = stateOfStatus(status);
    ports.update(state, status);
    return state;
  } catch {
    ports.update("not-found", null);
    return "not-found";
  }
}

export async function runOllamaInstall(ports: OllamaSetupPorts, confirmed: boolean): Promise<void> {
  if (!confirmed) return ports.update("install-failed", undefined, installCancelledMessage);
  ports.update("installing", undefined, "");
  let result: { success: boolean; message: string };
  try {
    result = await ports.install();
  } catch (error) {
    const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
    return ports.update("install-failed", undefined, message || "Installation failed.");
  }
  if (!result.success) return ports.update("install-failed", undefined, result.message);
  ports.update("verifying");
  await ports.pause(pauseAfterInstallMs);
  const found = await runOllamaCheck(ports);
  // A fresh install that is found but not yet serving keeps its "Start Ollama"
  // offer; only a server that cannot be found at all ends as "complete".
  if (found === "not-found") ports.update("complete");
}

export async function runOllamaStart(ports: OllamaSetupPorts): Promise<void> {
  try {
    await ports.start();
  } catch {
    // The check below shows whatever state the server is in.
  }
  await ports.pause(pauseAfterStartMs);
  await runOllamaCheck(ports);
}
