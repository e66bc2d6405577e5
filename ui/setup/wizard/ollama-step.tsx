// The local AI step: what Ollama is, the card that checks, installs or starts
// it, and the optional cloud extension. Installing always asks first and goes
// only through the verified download of the native core.
import { BrainCircuit, Cloud, ExternalLink, Gpu } from "lucide-react";
import { Button, Modal } from "../../components";
import { Spinner, StepActions, StepHeading } from "./wizard-parts";
import type { useOllamaCard } from "./use-ollama-card";

export const ollamaSiteUrl = "https://ollama.com";

export interface OllamaStepProps {
  card: ReturnType<typeof useOllamaCard>;
  onOpenSite: () => void;
  onBack: () => void;
  onSkip: () => void;
  onContinue: () => void;
}

function OllamaCard({ card }: { card: OllamaStepProps["card"] }) {
  const { content } = card;
  const actionLabel =
    content.action === "start"
      ? "Start Ollama"
      : content.action === "retry-install"
        ? "Retry installation"
        : "Install Ollama";
  return (
    <div className="flex items-start gap-4 rounded-lg border border-line bg-surface-muted/40 p-4" aria-live="polite">
      <div className="pt-0.5">
        {content.busy ? <Spinner /> : <span className="block size-2.5 rounded-full bg-accent" aria-hidden />}
      </div>
      <div className="min-w-0 flex-1 space-y-1">
        <div className="text-sm font-semibold text-fg">{content.title}</div>
        <div className="text-sm text-fg-muted">{content.text}</div>
        {content.gpuBadge && (
          <span className="mt-1 inline-flex items-center gap-1 rounded-full border border-line px-2 py-0.5 text-xs text-fg">
            {content.gpuBadge !== "CPU only" && <Gpu className="size-3" aria-hidden />}
            {content.gpuBadge}
          </span>
        )}
      </div>
      {content.action && (
        <Button variant="secondary" onClick={content.action === "start" ? card.start : card.askToInstall}>
          {actionLabel}
        </Button>
      )}
    </div>
  );
}

export function OllamaStep({ card, onOpenSite, onBack, onSkip, onContinue }: OllamaStepProps) {
  return (
    <div className="space-y-6">
      <StepHeading icon={<BrainCircuit className="size-5" aria-hidden />} title="Local AI with Ollama">
        <p>
          Ollama runs AI models privately on this device using the compute backends you selected. It is the recommended
          way to get started without sending prompts to the cloud.
        </p>
        <p>
          To learn more about Ollama, visit their website at{" "}
          <button
            type="button"
            onClick={onOpenSite}
            className="inline-flex items-center gap-1 font-medium text-accent hover:underline"
          >
            {ollamaSiteUrl}
            <ExternalLink className="size-3" aria-hidden />
          </button>
        </p>
      </StepHeading>
      <OllamaCard card={card} />
      <div className="space-y-3 rounded-lg border border-line p-4">
        <div className="text-sm font-medium text-fg">Optional cloud AI extensions</div>
        <p className="text-sm text-fg-muted">
          Local AI is enough to get started, but you can extend Tavorin with cloud AI options.
        </p>
        <div className="flex items-start gap-3 rounded-md bg-surface-muted/60 p-3">
          <Cloud className="mt-0.5 size-4 text-accent" aria-hidden />
          <div>
            <div className="text-sm font-medium text-fg">Marlux</div>
            <div className="text-xs text-fg-muted">
              Managed cloud routing through Tavorin Velomar and Tavorin-hosted provider access.
            </div>
          </div>
        </div>
      </div>
      <StepActions>
        <Button variant="ghost" onClick={onBack}>
          Back
        </Button>
        <Button variant="secondary" onClick={onSkip}>
          Skip for now
        </Button>
        <Button onClick={onContinue}>Continue</Button>
      </StepActions>
      <Modal title="Install Ollama" open={card.confirmOpen} onClose={() => card.answerConfirmation(false)}>
        <div className="space-y-4">
          <p>
            Tavorin will download the official Ollama release for Linux from the GitHub releases of the Ollama project,
            check it against the SHA-256 checksum published with that release, and install it in Tavorin's own folder.
            Nothing is run before that check passes.
          </p>
          <p>Do you want to continue?</p>
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => card.answerConfirmation(false)}>
              Cancel
            </Button>
            <Button onClick={() => card.answerConfirmation(true)}>Download and install</Button>
          </div>
        </div>
      </Modal>
    </div>
  );
}
