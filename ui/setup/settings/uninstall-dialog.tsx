// The uninstall wizard's dialog: one view per step, the step pills and the
// footer buttons. No button works while a removal runs.
import { Check, Circle, FolderOpen, Loader2 } from "lucide-react";
import { Button, Modal, cx, appVersion, productName } from "../../components";
import { revealStoragePath, type UninstallPreview } from "../api/maintenance-commands";
import { formatByteSize } from "../wizard/wizard-steps";
import { isSelected, progressPercent, revealButtonLabel } from "./uninstall-phases";
import type { UninstallStep, UninstallWizardState } from "./use-uninstall-wizard";

const pills: { step: UninstallStep; label: string }[] = [
  { step: "confirm", label: "Confirm" },
  { step: "components", label: "Components" },
  { step: "review", label: "Review" },
  { step: "progress", label: "Remove" },
  { step: "complete", label: "Finish" },
];

const reveal = (path: string) => void revealStoragePath(path).catch(() => undefined);

function ConfirmView({ preview }: { preview: UninstallPreview | null }) {
  const version = preview?.appVersion || appVersion;
  return (
    <div className="space-y-3">
      <p>
        Are you sure you want to remove <strong>{productName}</strong> ({version}) from this computer? This wizard can
        remove Tavorin data stored at the default location and guide you through removing the application on your
        operating system.
      </p>
      <p className="text-fg-muted">
        Transcription models, sign-in data, and databases stored outside the default location are not removed
        automatically.
      </p>
    </div>
  );
}

function ComponentsView({ wizard, preview }: { wizard: UninstallWizardState; preview: UninstallPreview }) {
  return (
    <div className="space-y-3">
      <p>
        Select the components you want to remove. Only default-location databases and application settings can be
        deleted from this wizard.
      </p>
      <ul className="space-y-2">
        {preview.components.map((c) => (
          <li key={c.id} className="rounded-md border border-line p-2">
            <label className={cx("flex items-start gap-2", !c.removable && "opacity-60")}>
              <input
                type="checkbox"
                className="mt-1 size-4"
                disabled={!c.removable}
                checked={Boolean(wizard.selection[c.id]) && c.removable}
                onChange={(e) => wizard.toggle(c.id, e.target.checked)}
              />
              <span className="min-w-0">
                <span className="font-medium">{c.label}</span>
                {c.byteSize > 0 && <span className="text-fg-subtle"> ({formatByteSize(c.byteSize)})</span>}
                <span className="block break-all text-xs text-fg-muted">{c.description}</span>
                {c.disabledReason && <span className="block text-xs text-fg-subtle">{c.disabledReason}</span>}
              </span>
            </label>
          </li>
        ))}
      </ul>
      {preview.customLocations.length > 0 && (
        <div className="space-y-2 rounded-md border border-amber-500/40 bg-amber-500/10 p-3">
          <div className="font-medium">Data at other locations</div>
          <p className="text-xs text-fg-muted">
            These locations will not be removed. Delete them manually if you no longer need them.
          </p>
          {preview.customLocations.map((l) => (
            <div key={l.path} className="flex items-center gap-2">
              <div className="min-w-0 flex-1">
                <div className="text-xs font-medium">{l.label}</div>
                <div className="break-all font-mono text-xs text-fg-muted">{l.path}</div>
              </div>
              <Button variant="secondary" className="h-7 px-2 text-xs" onClick={() => reveal(l.path)}>
                Show in folder
              </Button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

function ReviewView({ wizard, preview }: { wizard: UninstallWizardState; preview: UninstallPreview }) {
  const selected = preview.components.filter((c) => isSelected(preview, wizard.selection, c.id));
  return (
    <div className="space-y-3">
      <p>Review what will be removed before continuing.</p>
      <div className="rounded-md border border-line p-3">
        <div className="font-medium">Selected for removal</div>
        {selected.length > 0 ? (
          <ul className="mt-1 list-disc pl-5">
            {selected.map((c) => (
              <li key={c.id}>{c.label}</li>
            ))}
          </ul>
        ) : (
          <p className="mt-1 text-fg-muted">
            No in-app data will be removed. You will only receive application removal guidance on the final step.
          </p>
        )}
      </div>
      {preview.customLocations.length > 0 && (
        <div className="rounded-md border border-line p-3">
          <div className="font-medium">Custom database locations will remain</div>
          {preview.customLocations.map((l) => (
            <div key={l.path} className="break-all text-xs text-fg-muted">{`${l.label}: ${l.path}`}</div>
          ))}
        </div>
      )}
      <label className="flex items-center gap-2 font-medium">
        <input
          type="checkbox"
          className="size-4"
          checked={wizard.confirmedReview}
          onChange={(e) => wizard.setConfirmedReview(e.target.checked)}
        />
        I understand this action cannot be undone for the selected components.
      </label>
    </div>
  );
}

function ProgressView({ wizard }: { wizard: UninstallWizardState }) {
  const { phases, completedPhaseIds, currentPhaseId, error } = wizard.progress;
  const percent = progressPercent(completedPhaseIds.length, phases.length);
  return (
    <div className="space-y-3">
      <p className="font-medium">Removing Tavorin…</p>
      <div
        className="h-2 overflow-hidden rounded-full bg-surface-muted"
        role="progressbar"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <div className="h-full bg-red-600 transition-all" style={{ width: `${percent}%` }} />
      </div>
      <ul className="space-y-1">
        {phases.map((p) => {
          const done = completedPhaseIds.includes(p.id);
          const current = !done && currentPhaseId === p.id && wizard.running;
          return (
            <li key={p.id} className={cx("flex items-center gap-2", !done && !current && "text-fg-subtle")}>
              {done ? (
                <Check className="size-4 text-emerald-600" aria-hidden />
              ) : current ? (
                <Loader2 className="size-4 animate-spin" aria-hidden />
              ) : (
                <Circle className="size-4" aria-hidden />
              )}
              {p.label}
            </li>
          );
        })}
      </ul>
      {error && (
        <p className="text-red-600" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

function CompleteView({ preview }: { preview: UninstallPreview }) {
  const windows = preview.platform === "windows";
  return (
    <div className="space-y-3">
      <div>
        <p className="font-medium">
          {windows ? "Tavorin removal is in progress" : "Selected Tavorin data has been removed"}
        </p>
        <p className="text-fg-muted">
          {windows
            ? "Complete the Windows uninstaller if it is still open."
            : "Finish removing the application using the steps below."}
        </p>
      </div>
      <ol className="space-y-2">
        {preview.platformCompleteSteps.map((s) => (
          <li key={s.stepNumber}>
            <div className="font-medium">{`${s.stepNumber}. ${s.title}`}</div>
            <div className="text-fg-muted">{s.detail}</div>
          </li>
        ))}
      </ol>
      {preview.linuxPackageRemoveCommand && (
        <div className="rounded-md border border-line p-3">
          <div className="font-medium">Package removal command</div>
          <code className="break-all font-mono text-xs">{preview.linuxPackageRemoveCommand}</code>
        </div>
      )}
      {preview.primaryRevealPath && (
        <Button variant="secondary" onClick={() => reveal(preview.primaryRevealPath!)}>
          <FolderOpen className="size-4" aria-hidden />
          {revealButtonLabel(preview.platform)}
        </Button>
      )}
    </div>
  );
}

function StepBody({ wizard }: { wizard: UninstallWizardState }) {
  const { preview } = wizard;
  if (wizard.step === "confirm") return <ConfirmView preview={preview} />;
  if (wizard.step === "progress") return <ProgressView wizard={wizard} />;
  if (!preview) return null;
  if (wizard.step === "components") return <ComponentsView wizard={wizard} preview={preview} />;
  if (wizard.step === "review") return <ReviewView wizard={wizard} preview={preview} />;
  return <CompleteView preview={preview} />;
}

export function UninstallDialog({ wizard }: { wizard: UninstallWizardState }) {
  const { step, running } = wizard;
  const needsPreview = step === "confirm" || step === "components";
  const canGoBack =
    step === "components" || step === "review" || (step === "progress" && Boolean(wizard.progress.error));
  return (
    <Modal title="Uninstall Tavorin" open={wizard.open} onClose={() => !running && wizard.close()} busy={running}>
      <div className="space-y-4">
        <ol className="flex flex-wrap gap-1.5" aria-label="Uninstall steps">
          {pills.map((p) => (
            <li
              key={p.step}
              className={cx(
                "rounded-full px-2.5 py-0.5 text-xs",
                p.step === step ? "bg-red-600 text-white" : "bg-surface-muted text-fg-muted",
              )}
            >
              {p.label}
            </li>
          ))}
        </ol>
        <StepBody wizard={wizard} />
        {wizard.loadingPreview && (
          <p className="flex items-center gap-2 text-fg-muted">
            <Loader2 className="size-4 animate-spin" aria-hidden />
            Loading uninstall details…
          </p>
        )}
        {wizard.previewError && (
          <p className="text-red-600" role="alert">
            {wizard.previewError}
          </p>
        )}
        <div className="flex justify-end gap-2 border-t border-line pt-3">
          {canGoBack && (
            <Button variant="secondary" disabled={running} onClick={wizard.back}>
              Back
            </Button>
          )}
          {(step === "confirm" || step === "components" || step === "review") && (
            <Button variant="ghost" disabled={running} onClick={wizard.close}>
              Cancel
            </Button>
          )}
          {(step === "confirm" || step === "components") && (
            <Button disabled={running || (needsPreview && !wizard.preview)} onClick={wizard.next}>
              Next
            </Button>
          )}
          {step === "review" && (
            <Button
              className="bg-red-600 hover:bg-red-700"
              disabled={running || !wizard.confirmedReview}
              onClick={() => void wizard.runRemoval()}
            >
              Uninstall
            </Button>
          )}
          {step === "complete" && <Button onClick={wizard.close}>Close</Button>}
        </div>
      </div>
    </Modal>
  );
}
