import { describe, expect, it } from "vitest";
import {
  canContinueStorage,
  formatByteSize,
  gpuBadgeText,
  initialBackendSelection,
  modelCountText,
  ollamaVersionText,
  platformLabel,
  resumeStep,
  storageApplyArgs,
  toggleBackend,
  type StorageSelection,
} from "./wizard-steps";

const selection = (patch: Partial<StorageSelection> = {}): StorageSelection => ({
  choice: "custom",
  split: "same",
  workspaceFolder: null,
  filesFolder: null,
  risksAccepted: false,
  ...patch,
});

describe("the setup wizard's rules", () => {
  it.each([
    [undefined, "welcome"],
    ["complete", "welcome"],
    ["storage", "device"],
    ["device", "ollama"],
    ["ollama", "complete"],
    ["toString", "welcome"],
    ["later", "welcome"],
  ])("resumes after %j at %j", (last, step) => {
    expect(resumeStep(last)).toBe(step);
  });

  it("opens a fresh installation, which reports the default step welcome, at the welcome page (it used to skip it)", () => {
    expect(resumeStep("welcome")).toBe("welcome");
  });

  it.each([
    ["the default choice", { choice: "default" as const }, true],
    ["custom without a folder", { risksAccepted: true }, false],
    ["custom without the risks accepted", { workspaceFolder: "/w" }, false],
    ["custom, same location", { workspaceFolder: "/w", risksAccepted: true }, true],
    [
      "custom, different, no files folder",
      { workspaceFolder: "/w", risksAccepted: true, split: "different" as const },
      false,
    ],
    ["custom, only a files folder", { filesFolder: "/f", risksAccepted: true, split: "different" as const }, false],
    [
      "custom, different, both folders",
      { workspaceFolder: "/w", filesFolder: "/f", risksAccepted: true, split: "different" as const },
      true,
    ],
  ])("lets the storage step continue with %s: %j", (_name, patch, expected) => {
    expect(canContinueStorage(selection(patch))).toBe(expected);
  });

  it.each([
    [
      { split: "same" as const, workspaceFolder: "/w", filesFolder: "/stale" },
      { filesDatabaseMode: "same-as-workspace", filesDatabaseDirectory: null },
    ],
    [
      { split: "different" as const, workspaceFolder: "/w", filesFolder: "/f" },
      { filesDatabaseMode: "custom", filesDatabaseDirectory: "/f" },
    ],
  ])("applies the storage choice %j", (patch, expected) => {
    expect(storageApplyArgs(selection(patch))).toEqual({
      workspaceMode: "custom",
      workspaceDirectory: "/w",
      ...expected,
    });
  });

  const backends = [
    { id: "cpu", available: true },
    { id: "cuda", available: false },
    { id: "vulkan", available: true },
    { id: "tpu", available: true },
  ];

  it.each([
    ["selecting appends at the end", ["vulkan"], "cpu", ["vulkan", "cpu"]],
    ["deselecting removes", ["cpu", "vulkan"], "cpu", ["vulkan"]],
    ["deselecting the last one leaves the CPU", ["vulkan"], "vulkan", ["cpu"]],
    ["an unavailable backend stays off", ["cpu"], "cuda", ["cpu"]],
    ["an unknown backend cannot be chosen", ["cpu"], "tpu", ["cpu"]],
  ])("backend choice: %s", (_name, selected, id, expected) => {
    expect(
      toggleBackend(
        selected,
        backends.find((backend) => backend.id === id)!,
      ),
    ).toEqual(expected);
  });

  it.each([
    [["vulkan"], ["vulkan"]],
    [[], ["cpu", "vulkan", "tpu"]],
    [undefined, ["cpu", "vulkan", "tpu"]],
  ])("starts the backend selection from the saved %j", (saved, expected) => {
    expect(initialBackendSelection(saved, backends)).toEqual(expected);
  });

  it.each([
    [0, "0 B"],
    [-5, "0 B"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1572864, "1.5 MB"],
    [1024 ** 3, "1.0 GB"],
    [5 * 1024 ** 4, "5120.0 GB"],
  ])("writes %d bytes as %j", (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });

  it.each([
    ["is 0.6.2", "0.6.2"],
    ["  IS   0.6.2 ", "0.6.2"],
    ["0.6.2", "0.6.2"],
    ["is ", ""],
    [null, ""],
  ])("shows the Ollama version %j as %j", (version, text) => {
    expect(ollamaVersionText(version)).toBe(text);
  });

  it.each([
    [1, "1 model available"],
    [0, "0 models available"],
    [3, "3 models available"],
  ])("counts %d models", (count, text) => {
    expect(modelCountText(count)).toBe(text);
  });

  it.each([
    [null, "CPU only"],
    ["CPU only", "CPU only"],
    ["NVIDIA RTX 4070", "NVIDIA RTX 4070"],
  ])("shows the GPU %j as %j", (name, text) => {
    expect(gpuBadgeText(name)).toBe(text);
  });

  it.each([
    ["linux", "Linux"],
    ["macos", "macOS"],
    ["windows", "Windows"],
    ["freebsd", "freebsd"],
    [null, "unknown"],
  ])("names the platform %j as %j", (os, label) => {
    expect(platformLabel(os)).toBe(label);
  });
});
