// The state of the uninstall wizard: its steps, the preview it loads on every
// opening, the selection, and the removal run phase by phase. A failed phase
// stops the run where it is and keeps the wizard on the progress step. Once a
// phase has removed data the running program uses, every way out of the
// wizard ends the program, even when a later phase failed.
import { useRef, useState } from "react";
import { resetWorkspaceDbExecutor } from "../../data";
import { exitApp } from "../../bridge";
import {
  getUninstallPreview,
  launchAppUninstaller,
  purgeDefaultStorageData,
  type UninstallPreview,
} from "../api/maintenance-commands";
import { errorText } from "./error-text";
import {
  initialSelection,
  removesActiveData,
  uninstallPhases,
  type ComponentSelection,
  type UninstallPhase,
  type UninstallPhaseId,
} from "./uninstall-phases";

export type UninstallStep = "confirm" | "components" | "review" | "progress" | "complete";

export interface UninstallProgress {
  phases: UninstallPhase[];
  completedPhaseIds: UninstallPhaseId[];
  currentPhaseId: UninstallPhaseId | null;
  error: string;
}

const emptyProgress: UninstallProgress = { phases: [], completedPhaseIds: [], currentPhaseId: null, error: "" };

const purgeFlags = (id: UninstallPhaseId) => ({
  deleteWorkspaceDb: id === "workspace-db",
  deleteFilesDb: id === "files-db",
  deleteAppConfig: id === "app-config",
});

export function useUninstallWizard() {
  const [open, setOpen] = useState(false);
  const [step, setStep] = useState<UninstallStep>("confirm");
  const [preview, setPreview] = useState<UninstallPreview | null>(null);
  const [loadingPreview, setLoadingPreview] = useState(false);
  const [previewError, setPreviewError] = useState("");
  const [selection, setSelection] = useState<ComponentSelection>({});
  const [confirmedReview, setConfirmedReview] = useState(false);
  const [progress, setProgress] = useState<UninstallProgress>(emptyProgress);
  const [running, setRunning] = useState(false);
  // Set when the removal took data the running program needs; Close then ends it.
  const [exitOnClose, setExitOnClose] = useState(false);
  // Set as soon as such a phase has run: a state update would not yet be seen
  // by a close in the same turn as the failure that ended the run.
  const exitAfterRemoval = useRef(false);

  const resetAll = () => {
    setStep("confirm");
    setPreview(null);
    setPreviewError("");
    setSelection({});
    setConfirmedReview(false);
    setProgress(emptyProgress);
    setRunning(false);
    setExitOnClose(false);
    exitAfterRemoval.current = false;
  };

  const openWizard = async () => {
    resetAll();
    setOpen(true);
    setLoadingPreview(true);
    try {
      const loaded = await getUninstallPreview();
      setPreview(loaded);
      setSelection(initialSelection(loaded));
    } catch (failure) {
      setPreviewError(errorText(failure, "Could not load uninstall details."));
    } finally {
      setLoadingPreview(false);
    }
  };

  const close = () => {
    const mustExit = exitOnClose || exitAfterRemoval.current;
    setOpen(false);
    resetAll();
    if (mustExit) void exitApp();
  };

  const runRemoval = async () => {
    if (!preview) return;
    const phases = uninstallPhases(preview, selection);
    setRunning(true);
    setStep("progress");
    setProgress({ phases, completedPhaseIds: [], currentPhaseId: phases[0]?.id ?? null, error: "" });
    if (phases.length === 0) {
      setStep("complete");
      setRunning(false);
      return;
    }
    const completed: UninstallPhaseId[] = [];
    try {
      for (const phase of phases) {
        setProgress((p) => ({ ...p, currentPhaseId: phase.id }));
        if (phase.id === "exit") {
          completed.push(phase.id);
          setProgress((p) => ({ ...p, completedPhaseIds: [...completed], currentPhaseId: null }));
          setStep("complete");
          setExitOnClose(removesActiveData(preview, phases));
          if (phases.some((p) => p.id === "application")) void exitApp();
          return;
        }
        if (phase.id === "close-db") resetWorkspaceDbExecutor();
        else if (phase.id === "application") await launchAppUninstaller();
        else await purgeDefaultStorageData(purgeFlags(phase.id));
        completed.push(phase.id);
        if (removesActiveData(preview, [phase])) {
          exitAfterRemoval.current = true;
          setExitOnClose(true);
        }
        setProgress((p) => ({ ...p, completedPhaseIds: [...completed] }));
      }
    } catch (failure) {
      setProgress((p) => ({ ...p, error: errorText(failure, "Uninstall could not be completed.") }));
    } finally {
      setRunning(false);
    }
  };

  const back = () => {
    if (step === "components") setStep("confirm");
    else if (step === "review") setStep("components");
    else if (step === "progress" && progress.error) setStep("review");
  };
  const next = () => {
    if (step === "confirm") setStep("components");
    else if (step === "components") setStep("review");
  };

  return {
    open,
    step,
    preview,
    loadingPreview,
    previewError,
    selection,
    confirmedReview,
    progress,
    running,
    openWizard,
    close,
    back,
    next,
    runRemoval,
    setConfirmedReview,
    toggle: (id: string, checked: boolean) => setSelection((s) => ({ ...s, [id]: checked })),
  };
}

export type UninstallWizardState = ReturnType<typeof useUninstallWizard>;
