// The two framework dialogs of the strategy page: choosing a template (with an
// optional custom name) to add, and confirming a deletion.
import { useState } from "react";
import { Button, Modal, TextInput, cx } from "../../../components";
import type { FrameworkTemplate } from "../../../data";
import { frameworkTitleLimit } from "../../../workspace/planning/framework-names";

type FrameworkPickerProps = {
  open: boolean;
  templates: readonly FrameworkTemplate[];
  loading: boolean;
  creating: boolean;
  onClose(): void;
  onCreate(templateId: string, name: string): void;
};

// The choice is born with each opening, so every opening starts blank.
export function FrameworkPickerDialog({ open, onClose, ...form }: FrameworkPickerProps) {
  return (
    <Modal title="Choose Strategy Framework" open={open} onClose={onClose}>
      <FrameworkPickerForm onClose={onClose} {...form} />
    </Modal>
  );
}

function FrameworkPickerForm({ templates, loading, creating, onClose, onCreate }: Omit<FrameworkPickerProps, "open">) {
  const [name, setName] = useState("");
  const [templateId, setTemplateId] = useState<string | null>(null);
  const tooLong = name.trim().length > frameworkTitleLimit;
  return (
    <div className="space-y-3">
      <p className="text-sm text-fg-muted">
        Choose the strategy framework you want to add to this project. You can optionally give it a custom name so you
        can add the same framework more than once.
      </p>
      <label className="block space-y-1 text-sm font-medium text-fg">
        <span>Custom Name</span>
        <TextInput
          value={name}
          maxLength={frameworkTitleLimit}
          placeholder="Optional custom name"
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <p className={cx("text-xs", tooLong ? "text-red-600" : "text-fg-muted")}>
        {tooLong
          ? `Custom names must be ${frameworkTitleLimit} characters or fewer.`
          : `Optional, up to ${frameworkTitleLimit} characters.`}
      </p>
      {loading && <p className="text-sm text-fg-muted">Loading strategy frameworks...</p>}
      {!loading && templates.length === 0 && (
        <p className="text-sm text-fg-muted">No strategy frameworks are available yet.</p>
      )}
      <div className="grid gap-2">
        {templates.map((template) => (
          <button
            key={template.id}
            type="button"
            aria-pressed={templateId === template.id}
            onClick={() => setTemplateId(template.id)}
            className={cx(
              "rounded-lg border p-3 text-left",
              templateId === template.id ? "border-accent bg-accent/10" : "border-line hover:bg-surface-muted",
            )}
          >
            <span className="flex items-center gap-2 text-sm font-semibold text-fg">
              {template.name}
              {templateId === template.id && (
                <span className="rounded-full bg-accent px-2 py-0.5 text-[11px] text-white">Selected</span>
              )}
            </span>
            <span className="block text-xs text-fg-muted">{template.description}</span>
          </button>
        ))}
      </div>
      <div className="flex justify-end gap-2 border-t border-line pt-3">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button
          disabled={creating || tooLong || !templateId}
          onClick={() => templateId && onCreate(templateId, name.trim())}
        >
          Create
        </Button>
      </div>
    </div>
  );
}

export function DeleteFrameworkDialog({
  name,
  busy,
  onCancel,
  onConfirm,
}: {
  name: string | null;
  busy: boolean;
  onCancel(): void;
  onConfirm(): void;
}) {
  return (
    <Modal title="Delete Framework" open={name !== null} onClose={onCancel} busy={busy}>
      <p className="text-sm text-fg">Delete {name} from this project? This will remove its saved strategy content.</p>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button className="bg-red-600 hover:bg-red-700" disabled={busy} onClick={onConfirm}>
          Delete
        </Button>
      </div>
    </Modal>
  );
}
