import { describe, expect, it, vi } from "vitest";
import type { OllamaStatus } from "../api/local-ai-commands";
import {
  ollamaCardContent,
  runOllamaCheck,
  runOllamaInstall,
  runOllamaStart,
  type OllamaCardPorts,
  type OllamaCardState,
} from "./ollama-card-state";

const status = (patch: Partial<OllamaStatus> = {}): OllamaStatus => ({
  installed: true,
  running: true,
  version: "is 0.6.2",
  gpuName: "NVIDIA RTX 4070",
  modelCount: 2,
  ...patch,
});

// Ports that answer from a script and record the states the card went through.
function ports(overrides: Partial<OllamaCardPorts> = {}) {
  const states: OllamaCardState[] = [];
  const errors: string[] = [];
  const pauses: number[] = [];
  const value: OllamaCardPorts = {
    check: async () => status(),
    install: async () => ({ success: true, message: "Ollama has been installed." }),
    start: async () => {},
    pause: async (ms) => void pauses.push(ms),
    update: (state, _status, error) => {
      states.push(state);
      if (error !== undefined) errors.push(error);
    },
    ...overrides,
  };
  return { value, states, errors, pauses };
}

describe("the Ollama card", () => {
  it.each([
    [
      "checking",
      null,
      "",
      "Checking Ollama on this device…",
      "Tavorin looks for a local Ollama install and confirms it can serve models.",
      null,
    ],
    ["detected", status(), "", "Ollama is installed and running", "Version 0.6.2 · 2 models available", null],
    [
      "detected",
      status({ version: null, modelCount: 1 }),
      "",
      "Ollama is installed and running",
      "Local model engine detected · 1 model available",
      null,
    ],
    ["detected", status({ modelCount: null }), "", "Ollama is installed and running", "Version 0.6.2", null],
    [
      "not-running",
      status({ running: false }),
      "",
      "Ollama is installed but not running",
      "Version 0.6.2 detected. Start Ollama to use local models in Tavorin.",
      "start",
    ],
    [
      "not-running",
      status({ running: false, version: "is " }),
      "",
      "Ollama is installed but not running",
      "Start Ollama to use local models in Tavorin.",
      "start",
    ],
    [
      "install-failed",
      null,
      "",
      "Installation failed",
      "Something went wrong while installing Ollama on this device.",
      "retry-install",
    ],
    ["install-failed", null, "No pin.", "Installation failed", "No pin.", "retry-install"],
    [
      "not-found",
      null,
      "",
      "Install Ollama to enable local AI",
      "Tavorin can install an optimized Ollama build for your platform, or you can skip and add cloud providers later.",
      "install",
    ],
    [
      "complete",
      null,
      "",
      "Install Ollama to enable local AI",
      "Tavorin can install an optimized Ollama build for your platform, or you can skip and add cloud providers later.",
      "install",
    ],
  ] as const)("shows %s", (state, cardStatus, error, title, text, action) => {
    expect(ollamaCardContent(state, cardStatus, error)).toMatchObject({ title, text, action });
  });

  it("shows a GPU badge only with a status, and CPU only without a GPU name", () => {
    expect(ollamaCardContent("detected", status(), "").gpuBadge).toBe("NVIDIA RTX 4070");
    expect(ollamaCardContent("not-running", status({ gpuName: null }), "").gpuBadge).toBe("CPU only");
    expect(ollamaCardContent("checking", status(), "").gpuBadge).toBeNull();
  });

  it.each([
    ["running", async () => status(), "detected"],
    ["stopped", async () => status({ running: false }), "not-running"],
    ["missing", async () => status({ installed: false, running: false }), "not-found"],
    ["failing", async () => Promise.reject("Could not reach Ollama"), "not-found"],
  ] as const)("turns the check of a %s server into %s", async (_name, check, expected) => {
    const card = ports({ check });
    await runOllamaCheck(card.value);
    expect(card.states).toEqual(["checking", expected]);
  });

  it("records a declined install as a failed one and calls nothing", async () => {
    const install = vi.fn();
    const card = ports({ install });
    await runOllamaInstall(card.value, false);
    expect(install).not.toHaveBeenCalled();
    expect(card.states).toEqual(["install-failed"]);
    expect(card.errors).toEqual(["Ollama installation was cancelled."]);
  });

  it.each([
    ["found running", async () => status(), ["installing", "verifying", "checking", "detected"]],
    [
      "found stopped, keeps the start offer",
      async () => status({ running: false }),
      ["installing", "verifying", "checking", "not-running"],
    ],
    [
      "not found",
      async () => status({ installed: false, running: false }),
      ["installing", "verifying", "checking", "not-found", "complete"],
    ],
  ] as const)("verifies a successful install 4 s later: %s", async (_name, check, states) => {
    const card = ports({ check });
    await runOllamaInstall(card.value, true);
    expect(card.states).toEqual(states);
    expect(card.pauses).toEqual([4000]);
  });

  it.each([
    [
      "an unsuccessful answer",
      async () => ({ success: false, message: "The Ollama download failed verification." }),
      "The Ollama download failed verification.",
    ],
    [
      "a thrown sentence",
      async () => Promise.reject("Could not save installer: disk full"),
      "Could not save installer: disk full",
    ],
    ["a failure without words", async () => Promise.reject(new Error("")), "Installation failed."],
  ])("shows %s of the install", async (_name, install, message) => {
    const card = ports({ install });
    await runOllamaInstall(card.value, true);
    expect(card.states).toEqual(["installing", "install-failed"]);
    expect(card.errors.at(-1)).toBe(message);
  });

  it("checks again 3 s after a start, also when the start failed", async () => {
    const card = ports({ start: async () => Promise.reject("Could not start Ollama") });
    await runOllamaStart(card.value);
    expect(card.pauses).toEqual([3000]);
    expect(card.states).toEqual(["checking", "detected"]);
  });
});
