// The "Needs Attention" dialog for one flagged project: why it is flagged, the
// window after which projects are flagged (unsaved edits go whenever the
// dialog closes or the saved settings change), "Dismiss warning" for
// this window's session and "Save window" for every project.
import { useState } from "react";
import { Button, Modal, errorMessageOf, showToast } from "../../components";
import { useUpdateHomePageSettings, type HomePageSettings, type TimeUnit } from "../../data";
import {
  clampWindowAmount,
  explainNeedsAttention,
  formatNeedsAttentionWindow,
  type ProjectActivitySummary,
} from "./project-activity";

const units: [TimeUnit, string][] = [
  ["days", "Days"],
  ["weeks", "Weeks"],
  ["months", "Months"],
  ["years", "Years"],
];

interface NeedsAttentionProps {
  summary: ProjectActivitySummary | null;
  settings: HomePageSettings;
  onDismiss(projectId: string): void;
  onClose(): void;
}

// The form is born with each opening and again when the saved window changes.
export function NeedsAttentionDialog(props: NeedsAttentionProps) {
  const { summary, settings, onClose } = props;
  return (
    <Modal title="Needs Attention" open={summary !== null} onClose={onClose}>
      {summary && (
        <NeedsAttentionForm
          key={`${settings.needsAttentionWindowAmount}:${settings.needsAttentionWindowUnit}`}
          {...props}
          summary={summary}
        />
      )}
    </Modal>
  );
}

function NeedsAttentionForm({
  summary,
  settings,
  onDismiss,
  onClose,
}: NeedsAttentionProps & { summary: ProjectActivitySummary }) {
  const saved = { amount: settings.needsAttentionWindowAmount, unit: settings.needsAttentionWindowUnit };
  const [amount, setAmount] = useState(saved.amount);
  const [unit, setUnit] = useState<TimeUnit>(saved.unit);
  const update = useUpdateHomePageSettings();

  const save = async () => {
    try {
      await update.mutateAsync({ needsAttentionWindowAmount: amount, needsAttentionWindowUnit: unit });
      onClose();
    } catch (error) {
      showToast("Could not save the window", errorMessageOf(error), "error");
    }
  };

  return (
    <div className="space-y-4">
      <div className="space-y-1">
        <p className="text-sm font-semibold text-fg">{summary.project.name}</p>
        <p className="text-sm text-fg-muted">{explainNeedsAttention(summary.lastActivityAt, saved)}</p>
        <p className="text-xs text-fg-subtle">{`Projects are flagged by default after ${formatNeedsAttentionWindow(saved)} without recorded activity.`}</p>
      </div>
      <div className="flex gap-2">
        <label className="flex-1 space-y-1 text-xs text-fg-muted">
          <span>Needs attention window</span>
          <input
            type="number"
            min={1}
            max={999}
            value={amount}
            onChange={(event) => setAmount(clampWindowAmount(event.target.value))}
            className="h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg"
          />
        </label>
        <label className="space-y-1 text-xs text-fg-muted">
          <span>Unit</span>
          <select
            value={unit}
            onChange={(event) => setUnit(event.target.value as TimeUnit)}
            className="h-9 rounded-md border border-line bg-surface px-2 text-sm text-fg"
          >
            {units.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={() => onDismiss(summary.project.id)}>
          Dismiss warning
        </Button>
        <Button disabled={update.isPending} onClick={() => void save()}>
          Save window
        </Button>
      </div>
    </div>
  );
}
