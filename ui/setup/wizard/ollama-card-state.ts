// The Ollama card of the setup wizard: what it shows in each state. The check,
// install and start flows that move it between states are the AI layer's,
// shared with the assistant's banner.
import type { OllamaSetupState, OllamaStatus } from "../../ai";
import { gpuBadgeText, modelCountText, ollamaVersionText } from "./wizard-steps";

export type OllamaCardState = OllamaSetupState;

export type OllamaCardAction = "start" | "install" | "retry-install";

export interface OllamaCardContent {
  title: string;
  text: string;
  busy: boolean;
  gpuBadge: string | null;
  action: OllamaCardAction | null;
}

const probingText = "Tavorin looks for a local Ollama install and confirms it can serve models.";

export function ollamaCardContent(
  state: OllamaCardState,
  status: OllamaStatus | null,
  installError: string,
): OllamaCardContent {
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

export {
  installCancelledMessage,
  pauseAfterInstallMs,
  pauseAfterStartMs,
  runOllamaCheck,
  runOllamaInstall,
  runOllamaStart,
  type OllamaSetupPorts as OllamaCardPorts,
} from "../../ai";
