// The Ollama card of the setup wizard: what it shows in each state, and the
// check, install and start flows that move it between states. The flows take
// their commands and their pauses as arguments so they can be followed step by
// step; the card itself only draws.
import type { OllamaStatus } from "../api/local-ai-commands";
import { gpuBadgeText, modelCountText, ollamaVersionText } from "./wizard-steps";

export type OllamaCardState =
  | "checking" | "detected" | "not-running" | "not-found" | "installing" | "verifying" | "install-failed" | "complete";

export type OllamaCardAction = "start" | "install" | "retry-install";

export interface OllamaCardContent {
  title: string;
  text: string;
  busy: boolean;
  gpuBadge: string | null;
  action: OllamaCardAction | null;
}

const probingText = "Tavorin looks for a local Ollama install and confirms it can serve models.";

export function ollamaCardContent(state: OllamaCardState, status: OllamaStatus | null, installError: string): OllamaCardContent {
  const version = ollamaVersionText(status?.version);
  const gpuBadge = gpuBadgeText(status?.gpuName);
  switch (state) {
    case "checking":
      return { title: "Checking Ollama on this device…", text: probingText, busy: true, gpuBadge: null, action: null };
    case "verifying":
      return { title: "Verifying Ollama connection…", text: probingText, busy: true, gpuBadge: null, action: null };
    case "detected": {
      const count = typeof status?.modelCount === "number" ? ` · ${modelCountText(status.modelCount)}` : "";
      const text = `${version ? `Version ${version}` : "Local model engine detected"}${count}`;
      return { title: "Ollama is installed and running", text, busy: false, gpuBadge, action: null };
    }
    case "not-running":
      return {
        title: "Ollama is installed but not running",
        text: `${version ? `Version ${version} detected. ` : ""}Start Ollama to use local models in Tavorin.`,
        busy: false,
        gpuBadge,
        action: "start",
      };
    case "installing":
      return {
        title: "Installing Ollama…",
        text: "Downloading and configuring the build matched to your device. GPU support is enabled automatically when available.",
        busy: true,
        gpuBadge: null,
        action: null,
      };
    case "install-failed":
      return {
        title: "Installation failed",
        text: installError || "Something went wrong while installing Ollama on this device.",
        busy: false,
        gpuBadge: null,
        action: "retry-install",
      };
    default:
      return {
        title: "Install Ollama to enable local AI",
        text: "Tavorin can install an optimized Ollama build for your platform, or you can skip and add cloud providers later.",
        busy: false,
        gpuBadge: null,
        action: "install",
      };
  }
}

export interface OllamaCardPorts {
  check: () => Promise<OllamaStatus>;
  install: () => Promise<{ success: boolean; message: string }>;
  start: () => Promise<void>;
  pause: (ms: number) => Promise<void>;
  update: (state: OllamaCardState, status?: OllamaStatus | null, installError?: string) => void;
}

export const installCancelledMessage = "Ollama installation was cancelled.";
export const pauseAfterInstallMs = 4000;
export const pauseAfterStartMs = 3000;

const stateOfStatus = (status: OllamaStatus): OllamaCardState =>
  status.installed && status.running ? "detected" : status.installed ? "not-running" : "not-found";

// Any failure of the status check reads as "not found".
export async function runOllamaCheck(ports: OllamaCardPorts): Promise<OllamaCardState> {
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

export async function runOllamaInstall(ports: OllamaCardPorts, confirmed: boolean): Promise<void> {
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

export async function runOllamaStart(ports: OllamaCardPorts): Promise<void> {
  try {
    await ports.start();
  } catch {
    // The check below shows whatever state the server is in.
  }
  await ports.pause(pauseAfterStartMs);
  await runOllamaCheck(ports);
}
