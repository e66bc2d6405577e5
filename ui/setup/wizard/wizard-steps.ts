// The setup wizard's rules as plain functions: the steps and how a wizard
// interrupted by a relaunch resumes, when the storage step may continue, how
// compute backends are chosen, and how sizes and versions are written.
export const wizardSteps = [
  { id: "welcome", label: "Welcome" },
  { id: "storage", label: "Storage" },
  { id: "device", label: "Device" },
  { id: "ollama", label: "Local AI" },
  { id: "complete", label: "Finish" },
] as const;

export type WizardStep = (typeof wizardSteps)[number]["id"];

const nextStep: Partial<Record<string, WizardStep>> = {
  welcome: "storage",
  storage: "device",
  device: "ollama",
  ollama: "complete",
};

// Where a wizard opens, given the last step it recorded: after that step, or
// at the start when nothing, "complete" or an unknown step is recorded.
// "welcome" also opens at the start: it is what a fresh installation reports
// before any step was taken, and the welcome page has nothing to lose by
// being shown twice.
export function resumeStep(lastCompletedStep: string | null | undefined): WizardStep {
  if (!lastCompletedStep || lastCompletedStep === "complete" || lastCompletedStep === "welcome") return "welcome";
  return (Object.hasOwn(nextStep, lastCompletedStep) ? nextStep[lastCompletedStep] : undefined) ?? "welcome";
}

export type StorageChoice = "default" | "custom";
export type LocationSplit = "same" | "different";

export interface StorageSelection {
  choice: StorageChoice;
  split: LocationSplit;
  workspaceFolder: string | null;
  filesFolder: string | null;
  risksAccepted: boolean;
}

export function canContinueStorage(selection: StorageSelection): boolean {
  if (selection.choice === "default") return true;
  return (
    Boolean(selection.workspaceFolder) &&
    selection.risksAccepted &&
    (selection.split === "same" || Boolean(selection.filesFolder))
  );
}

export function storageApplyArgs(selection: StorageSelection) {
  const different = selection.split === "different";
  return {
    workspaceMode: "custom" as const,
    workspaceDirectory: selection.workspaceFolder,
    filesDatabaseMode: different ? ("custom" as const) : ("same-as-workspace" as const),
    filesDatabaseDirectory: different ? selection.filesFolder : null,
  };
}

export const toggleableBackends: readonly string[] = ["cpu", "metal", "cuda", "vulkan", "rocm"];

export interface BackendChoice {
  id: string;
  available: boolean;
}

// The first selection: the saved preference when there is one, else every
// backend the device offers.
export function initialBackendSelection(
  saved: readonly string[] | undefined,
  backends: readonly BackendChoice[],
): string[] {
  if (saved && saved.length > 0) return [...saved];
  return backends.filter((backend) => backend.available).map((backend) => backend.id);
}

// The list order is the priority order: a newly chosen backend goes last.
// Deselecting the last one leaves the CPU, which every device has.
export function toggleBackend(selected: readonly string[], backend: BackendChoice): string[] {
  if (!backend.available || !toggleableBackends.includes(backend.id)) return [...selected];
  if (!selected.includes(backend.id)) return [...selected, backend.id];
  const remaining = selected.filter((id) => id !== backend.id);
  return remaining.length > 0 ? remaining : ["cpu"];
}

const sizeUnits = ["B", "KB", "MB", "GB"] as const;

export function formatByteSize(bytes: number): string {
  if (!(bytes > 0)) return "0 B";
  let power = 0;
  while (power < sizeUnits.length - 1 && bytes >= 1024 ** (power + 1)) power += 1;
  const value = bytes / 1024 ** power;
  return `${power === 0 ? Math.round(value) : value.toFixed(1)} ${sizeUnits[power]}`;
}

const platformNames: Record<string, string> = { macos: "macOS", linux: "Linux", windows: "Windows" };

export const platformLabel = (os: string | null | undefined) => (os ? (platformNames[os] ?? os) : "unknown");

// The version the Ollama program printed, without a leading "is ".
export function ollamaVersionText(version: string | null | undefined): string {
  return (version ?? "").replace(/^\s*is\s+/i, "").trim();
}

export const modelCountText = (count: number) => `${count} ${count === 1 ? "model" : "models"} available`;

export const gpuBadgeText = (gpuName: string | null | undefined) =>
  !gpuName || gpuName === "CPU only" ? "CPU only" : gpuName;
