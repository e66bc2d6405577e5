// What the uninstall wizard removes, in which order, and whether the program
// must end afterwards. Kept apart from the dialog so the rules can be checked
// without rendering it.
import type { UninstallPreview } from "../api/maintenance-commands";

export type UninstallPhaseId = "close-db" | "workspace-db" | "files-db" | "app-config" | "application" | "exit";

export interface UninstallPhase {
  id: UninstallPhaseId;
  label: string;
}

export type ComponentSelection = Record<string, boolean>;

type PreviewFacts = Pick<UninstallPreview, "platform" | "installMethod" | "components">;

const phaseLabels: Record<UninstallPhaseId, string> = {
  "close-db": "Closing workspace database",
  "workspace-db": "Removing default workspace database",
  "files-db": "Removing default files database",
  "app-config": "Removing application settings",
  application: "Launching application uninstaller",
  exit: "Quitting Tavorin",
};

const phase = (id: UninstallPhaseId): UninstallPhase => ({ id, label: phaseLabels[id] });

// Each component starts as checked by default, but only when it can be removed.
export function initialSelection(preview: Pick<UninstallPreview, "components">): ComponentSelection {
  return Object.fromEntries(preview.components.map((c) => [c.id, c.checkedByDefault && c.removable]));
}

// A component counts as selected only when it is ticked and removable, so a
// component that cannot be removed never produces a phase.
export function isSelected(
  preview: Pick<UninstallPreview, "components">,
  selection: ComponentSelection,
  id: string,
): boolean {
  const component = preview.components.find((c) => c.id === id);
  return Boolean(component?.removable && selection[id]);
}

export function uninstallPhases(preview: PreviewFacts, selection: ComponentSelection): UninstallPhase[] {
  const picked = (id: string) => isSelected(preview, selection, id);
  const phases: UninstallPhase[] = [];
  if (picked("workspace-db") || picked("files-db") || picked("app-config")) phases.push(phase("close-db"));
  if (picked("workspace-db")) phases.push(phase("workspace-db"));
  if (picked("files-db")) phases.push(phase("files-db"));
  if (picked("app-config")) phases.push(phase("app-config"));
  if (preview.platform === "windows" && preview.installMethod === "windowsNsis" && picked("application"))
    phases.push(phase("application"));
  if (phases.length > 0) phases.push(phase("exit"));
  return phases;
}

// Whether the removal took data the running program depends on: the active
// workspace or files database, or storage.json. A program left running then
// would recreate an empty database without its tables on the next call, so it
// ends when the user closes the finish step.
export function removesActiveData(
  preview: Pick<UninstallPreview, "isActiveWorkspaceAtDefault" | "isActiveFilesDbAtDefault">,
  phases: UninstallPhase[],
): boolean {
  const has = (id: UninstallPhaseId) => phases.some((p) => p.id === id);
  return (
    (has("workspace-db") && preview.isActiveWorkspaceAtDefault) ||
    (has("files-db") && preview.isActiveFilesDbAtDefault) ||
    has("app-config")
  );
}

export function progressPercent(completed: number, total: number): number {
  return total > 0 ? Math.round((completed / total) * 100) : 0;
}

export const revealButtonLabel = (platform: string) =>
  platform === "macos"
    ? "Show Tavorin in Finder"
    : platform === "linux"
      ? "Show application in file manager"
      : "Show Tavorin data folder";
