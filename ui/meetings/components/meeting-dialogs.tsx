// The meeting-notes page's dialogs: the CPU or GPU choice for local
// transcription, and the note that speaker labels need a supported cloud model.
import { useNavigate } from "@tanstack/react-router";
import { Button, Modal, cx, showToast } from "../../components";
import { openAccountWebPage } from "../../workspace/auth/account-web-page";

export function LocalRuntimeDialog({
  open,
  useGpu,
  gpuAvailable,
  gpuLabel,
  onChoose,
  onClose,
}: {
  open: boolean;
  useGpu: boolean;
  gpuAvailable: boolean;
  gpuLabel: string;
  onChoose: (useGpu: boolean) => void;
  onClose: () => void;
}) {
  const choice = (selected: boolean, disabled = false) =>
    cx(
      "flex w-full flex-col items-start gap-1 rounded-lg border p-3 text-left",
      selected ? "border-accent bg-surface-muted" : "border-line",
      disabled ? "cursor-not-allowed opacity-60" : "hover:border-accent",
    );
  const gpuOn = useGpu && gpuAvailable;
  return (
    <Modal open={open} title="Local transcription options" onClose={onClose}>
      <div role="radiogroup" aria-label="Runtime" className="flex flex-col gap-2">
        <button
          type="button"
          role="radio"
          aria-checked={!gpuOn}
          className={choice(!gpuOn)}
          onClick={() => onChoose(false)}
        >
          <span className="text-sm font-medium">CPU</span>
          <span className="text-xs text-fg-muted">Widest compatibility; may be slower on long recordings.</span>
        </button>
        <button
          type="button"
          role="radio"
          aria-checked={gpuOn}
          disabled={!gpuAvailable}
          className={choice(gpuOn, !gpuAvailable)}
          onClick={() => onChoose(true)}
        >
          <span className="text-sm font-medium">{gpuLabel}</span>
          {!gpuAvailable && (
            <span className="text-xs text-fg-muted">
              This build has no GPU backend for your platform; transcription uses the CPU.
            </span>
          )}
        </button>
      </div>
      <div className="mt-4 flex justify-end">
        <Button variant="secondary" onClick={onClose}>
          Close
        </Button>
      </div>
    </Modal>
  );
}

// Speaker labels come from a Tolvan tier (signing in on the website) or an OpenAI key.
export function SpeakerAccessDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const navigate = useNavigate();
  const addKey = () => {
    onClose();
    void navigate({ to: "/settings", search: { category: "ai-provider" } });
  };
  const addTolvan = () => {
    openAccountWebPage().catch((error: unknown) => {
      console.error("Could not open the Tavorin website", error);
      showToast("Could not open the Tavorin website. Try again in your browser.", "", "error");
    });
  };
  return (
    <Modal open={open} title="Speaker identification requires access" onClose={onClose}>
      <p className="text-sm">
        Identify speakers requires Tavorin Tolvan access or an OpenAI cloud transcription model with a valid OpenAI API
        key.
      </p>
      <p className="mt-2 text-sm text-fg-muted">
        Local transcription models can still transcribe meetings, but speaker labels are only available through
        supported cloud transcription.
      </p>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>
          Close
        </Button>
        <Button variant="secondary" onClick={addTolvan}>
          Add Tavorin Tolvan
        </Button>
        <Button onClick={addKey}>Add OpenAI key</Button>
      </div>
    </Modal>
  );
}

export function DeleteMeetingDialog({
  open,
  title,
  busy,
  onCancel,
  onConfirm,
}: {
  open: boolean;
  title: string;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  return (
    <Modal open={open} title="Delete meeting notes?" onClose={onCancel} busy={busy}>
      <p className="text-sm">{`This will permanently delete ${title} from the knowledge base.`}</p>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button onClick={onConfirm} disabled={busy}>
          Delete
        </Button>
      </div>
    </Modal>
  );
}
