// The banner above the thread that offers the local model server: it checks
// for Ollama, offers to start it or to install it through the same confirmed,
// checksum-verified install as the setup wizard, and stays away once
// dismissed.
import { useNavigate } from "@tanstack/react-router";
import { useQuery } from "@tanstack/react-query";
import { Cpu } from "lucide-react";
import { memo, type ReactNode } from "react";
import { readInstallWizardCompleted, useOllamaSetup, type OllamaSetup } from "../../ai";
import { openExternalUrl } from "../../bridge";
import { Button, Modal } from "../../components";
import { useAssistantSettings, useUpdateAssistantSettings } from "../../data";

export const ollamaDownloadPageUrl = "https://ollama.com/download";

const versionOf = (version: string | null | undefined) => (version ?? "").replace(/^\s*is\s+/i, "").trim();
const gpuBadge = (name: string | null | undefined) =>
  !name || name === "CPU only" ? "CPU only" : `GPU Accelerated — ${name}`;
const osLabel = (os: string | null | undefined) => {
  const value = (os ?? "").trim();
  return value === "linux" ? "Linux" : value || "Linux";
};

export const LocalAiBanner = memo(function LocalAiBanner() {
  const settings = useAssistantSettings().data;
  const save = useUpdateAssistantSettings().mutate;
  const wizardDone = useQuery({
    queryKey: ["assistant", "install-wizard-completed"],
    queryFn: readInstallWizardCompleted,
    staleTime: Infinity,
  });
  const setup = useOllamaSetup(() => {
    const preferred = settings?.ollamaPreferredComputeBackends ?? [];
    return {
      parallel: settings?.assistantAdvancedOllamaNumParallel ?? 4,
      computeBackends: preferred.length > 0 ? preferred : null,
    };
  });
  const navigate = useNavigate();
  if (!settings || settings.ollamaSetupDismissed || wizardDone.isPending) return null;
  if (wizardDone.data && (setup.state === "checking" || setup.state === "detected")) return null;
  const dismiss = () => save({ ollamaSetupDismissed: true });
  return (
    <>
      <BannerBody
        setup={setup}
        onDismiss={dismiss}
        onConfigure={() => {
          dismiss();
          void navigate({ to: "/settings", search: { category: "ai-provider" } });
        }}
      />
      <Modal title="Install Ollama" open={setup.confirmOpen} onClose={() => setup.answerConfirmation(false)}>
        <div className="space-y-4 text-sm">
          <p>
            Tavorin will download the official Ollama release for Linux from the GitHub releases of the Ollama project,
            check it against the SHA-256 checksum published with that release, and install it in Tavorin's own folder.
            Nothing is run before that check passes.
          </p>
          <p>Do you want to continue?</p>
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => setup.answerConfirmation(false)}>
              Cancel
            </Button>
            <Button onClick={() => setup.answerConfirmation(true)}>Download and install</Button>
          </div>
        </div>
      </Modal>
    </>
  );
});

function Frame({
  state,
  title,
  children,
  actions,
}: {
  state: string;
  title: string;
  children?: ReactNode;
  actions?: ReactNode;
}) {
  return (
    <section
      aria-label="Local AI"
      data-ollama-state={state}
      className="mx-4 mt-3 flex flex-wrap items-center gap-3 rounded-lg border border-line bg-surface-muted/50 px-4 py-3 text-sm"
    >
      <Cpu aria-hidden="true" className="h-5 w-5 shrink-0 text-accent" />
      <div className="min-w-0 flex-1 space-y-0.5">
        <p className="font-medium text-fg">{title}</p>
        {children && <div className="text-xs text-fg-muted">{children}</div>}
      </div>
      {actions && <div className="flex shrink-0 gap-2">{actions}</div>}
    </section>
  );
}

function BannerBody({
  setup,
  onDismiss,
  onConfigure,
}: {
  setup: OllamaSetup;
  onDismiss: () => void;
  onConfigure: () => void;
}) {
  const { status } = setup;
  const dismiss = (
    <Button variant="ghost" onClick={onDismiss}>
      Dismiss
    </Button>
  );
  switch (setup.state) {
    case "checking":
      return <Frame state="checking" title="Checking for local AI engine…" />;
    case "verifying":
      return <Frame state="verifying" title="Verifying Ollama connection…" />;
    case "detected": {
      const version = versionOf(status?.version);
      const count =
        typeof status?.modelCount === "number"
          ? `${status.modelCount} ${status.modelCount === 1 ? "model" : "models"}`
          : null;
      return (
        <Frame
          state="detected"
          title="Ollama is installed and running"
          actions={
            <>
              <Button variant="secondary" onClick={onConfigure}>
                Configure Service Providers
              </Button>
              {dismiss}
            </>
          }
        >
          {[
            version ? `Version ${version}` : "Local model engine detected",
            count,
            gpuBadge(status?.gpuName),
            osLabel(status?.os),
          ]
            .filter(Boolean)
            .join(" · ")}
        </Frame>
      );
    }
    case "not-running":
      return (
        <Frame
          state="not-running"
          title="Ollama is installed but not running"
          actions={
            <Button disabled={setup.starting} onClick={setup.start}>
              {setup.starting ? "Starting…" : "Start Ollama"}
            </Button>
          }
        >
          Start Ollama to use local AI models.
        </Frame>
      );
    case "installing":
      return (
        <Frame state="installing" title={`Installing Ollama for ${osLabel(status?.os)}…`}>
          Downloading and configuring. This may take a minute. GPU support will be configured automatically if
          available.
        </Frame>
      );
    case "install-failed":
      return (
        <Frame
          state="install-failed"
          title="Installation failed"
          actions={
            <>
              <Button onClick={setup.askToInstall}>Retry</Button>
              <Button variant="secondary" onClick={() => void openExternalUrl(ollamaDownloadPageUrl)}>
                Install manually
              </Button>
              {dismiss}
            </>
          }
        >
          {setup.installError || "Something went wrong while installing Ollama."}
        </Frame>
      );
    case "complete":
      return (
        <Frame state="complete" title="Ollama is ready" actions={dismiss}>
          Local AI models are now available. Head to Service Providers in Settings to configure your Ollama endpoint and
          select models.
        </Frame>
      );
    default:
      return (
        <Frame
          state="not-found"
          title="Enable Local AI (Recommended)"
          actions={
            <>
              <Button onClick={setup.askToInstall}>
                Install Ollama <span className="ml-1 text-xs opacity-80">(~30 seconds)</span>
              </Button>
              <Button variant="ghost" onClick={onDismiss}>
                Skip
              </Button>
            </>
          }
        >
          Tavorin can run local AI models using Ollama.
        </Frame>
      );
  }
}
