// The first-run setup wizard, shown instead of the application until it is
// finished. Progress is written to `storage.json` on every step left forwards,
// so a wizard interrupted by the relaunch that custom storage needs, or by
// closing the program, opens again after the last step it recorded.
import { useEffect, useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useAssistantSettings, useUpdateAssistantSettings, type ComputeBackend } from "../../data";
import { isDesktopShell, openExternalUrl, relaunchApp } from "../../bridge";
import { StandaloneTitleBar } from "../../components";
import { getInstallEnvironment, localAiQueryKeys } from "../api/local-ai-commands";
import {
  applyStorageConfig,
  getStorageConfig,
  pickFilesDatabaseDirectory,
  pickWorkspaceDirectory,
  setInstallWizardProgress,
  storageQueryKeys,
} from "../api/storage-commands";
import { DeviceStep } from "./device-step";
import { FinishStep } from "./finish-step";
import { OllamaStep, ollamaSiteUrl } from "./ollama-step";
import { StorageStep } from "./storage-step";
import { useOllamaCard } from "./use-ollama-card";
import { WelcomeStep } from "./welcome-step";
import { StepPills } from "./wizard-parts";
import {
  initialBackendSelection,
  resumeStep,
  storageApplyArgs,
  toggleBackend,
  type StorageSelection,
  type WizardStep,
} from "./wizard-steps";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : typeof error === "string" ? error : "");
const ignore = () => {};

export function SetupWizard() {
  const navigate = useNavigate();
  const inShell = isDesktopShell();
  const config = useQuery({ queryKey: storageQueryKeys.storageConfig, queryFn: getStorageConfig, enabled: inShell });
  const environment = useQuery({
    queryKey: localAiQueryKeys.installEnvironment,
    queryFn: getInstallEnvironment,
    enabled: inShell,
  });
  const assistantSettings = useAssistantSettings();
  const updateAssistantSettings = useUpdateAssistantSettings();

  const [step, setStep] = useState<WizardStep>("welcome");
  const [selection, setSelection] = useState<StorageSelection>({
    choice: "default",
    split: "same",
    workspaceFolder: null,
    filesFolder: null,
    risksAccepted: false,
  });
  const [applying, setApplying] = useState(false);
  const [error, setError] = useState("");
  const [backends, setBackends] = useState<string[]>(["cpu"]);

  // Resumes once, when the configuration first arrives, unless the user has
  // already moved on from the first page by then.
  const resumed = useRef(false);
  useEffect(() => {
    if (resumed.current || !config.data) return;
    resumed.current = true;
    setStep((current) => (current === "welcome" ? resumeStep(config.data.installWizardLastCompletedStep) : current));
  }, [config.data]);

  const backendsChosen = useRef(false);
  const settingsSettled = assistantSettings.isSuccess || assistantSettings.isError || !inShell;
  useEffect(() => {
    if (backendsChosen.current || !environment.data || !settingsSettled) return;
    backendsChosen.current = true;
    setBackends(
      initialBackendSelection(assistantSettings.data?.ollamaPreferredComputeBackends, environment.data.computeBackends),
    );
  }, [environment.data, settingsSettled, assistantSettings.data]);

  const card = useOllamaCard(() => {
    const saved = assistantSettings.data;
    const preferred = saved?.ollamaPreferredComputeBackends ?? [];
    return {
      parallel: saved?.assistantAdvancedOllamaNumParallel ?? 4,
      computeBackends: preferred.length > 0 ? preferred : null,
    };
  });

  const recordLeaving = (left: WizardStep) => setInstallWizardProgress(left === "complete", left);
  const forward = (left: WizardStep, next: WizardStep) => {
    recordLeaving(left).catch(ignore);
    setStep(next);
  };

  const continueStorage = async () => {
    if (selection.choice === "default") {
      try {
        await recordLeaving("storage");
        setStep("device");
      } catch {
        // The wizard stays on this step; the next click tries again.
      }
      return;
    }
    setApplying(true);
    setError("");
    try {
      const result = await applyStorageConfig(storageApplyArgs(selection));
      await recordLeaving("storage");
      if (result.requiresRestart) await relaunchApp();
    } catch (failure) {
      setError(messageOf(failure) || "Could not apply storage settings.");
    } finally {
      setApplying(false);
    }
  };

  const pick = async (which: "workspace" | "files") => {
    try {
      const folder = which === "workspace" ? await pickWorkspaceDirectory() : await pickFilesDatabaseDirectory();
      if (!folder) return;
      setSelection((current) =>
        which === "workspace"
          ? { ...current, choice: "custom", workspaceFolder: folder }
          : { ...current, choice: "custom", split: "different", filesFolder: folder },
      );
    } catch (failure) {
      setError(messageOf(failure));
    }
  };

  const continueDevice = () => {
    updateAssistantSettings.mutate({ ollamaPreferredComputeBackends: backends as ComputeBackend[] });
    forward("device", "ollama");
  };

  const enter = async () => {
    try {
      await recordLeaving("complete");
    } catch {
      return;
    }
    await navigate({ to: "/home" });
  };

  return (
    <div className="flex h-screen flex-col bg-canvas text-fg">
      <StandaloneTitleBar />
      <div className="flex-1 overflow-y-auto px-6 py-10">
        <div className="mx-auto w-full max-w-[48rem] space-y-8 rounded-2xl border border-line bg-surface p-8 shadow-sm">
          <StepPills current={step} />
          {step === "welcome" && <WelcomeStep onStart={() => forward("welcome", "storage")} />}
          {step === "storage" && (
            <StorageStep
              config={config.data}
              selection={selection}
              onChange={(patch) => setSelection((current) => ({ ...current, ...patch }))}
              onPickWorkspace={() => void pick("workspace")}
              onPickFiles={() => void pick("files")}
              applying={applying}
              error={error}
              onBack={() => setStep("welcome")}
              onContinue={() => void continueStorage()}
            />
          )}
          {step === "device" && (
            <DeviceStep
              environment={environment.data}
              selectedBackends={backends}
              onToggleBackend={(id) => {
                const backend = environment.data?.computeBackends.find((entry) => entry.id === id);
                if (backend) setBackends((current) => toggleBackend(current, backend));
              }}
              onBack={() => setStep("storage")}
              onContinue={continueDevice}
            />
          )}
          {step === "ollama" && (
            <OllamaStep
              card={card}
              onOpenSite={() => openExternalUrl(ollamaSiteUrl).catch(ignore)}
              onBack={() => setStep("device")}
              onSkip={() => forward("ollama", "complete")}
              onContinue={() => forward("ollama", "complete")}
            />
          )}
          {step === "complete" && (
            <FinishStep config={config.data} onBack={() => setStep("ollama")} onEnter={() => void enter()} />
          )}
        </div>
      </div>
    </div>
  );
}
