// The controls the framework pages share: segment toggles, the autosave
// switch, the copy button and the version menu with its delete confirmation.
import { useEffect, useRef, useState } from "react";
import { Copy, History, Trash2, X } from "lucide-react";
import { Button, Modal, cx } from "../../../components";
import { formatVersionTimestamp } from "../../../workspace/planning/version-labels";
import type { FrameworkVersion, FrameworkVersionHistory } from "../../../workspace/planning/planning-types";

export function SegmentButton<T extends string>({
  options,
  value,
  onChange,
  label,
}: {
  options: readonly [T, string][];
  value: T;
  onChange(value: T): void;
  label: string;
}) {
  return (
    <div role="group" aria-label={label} className="inline-flex rounded-md border border-line bg-surface-muted p-0.5">
      {options.map(([option, text]) => (
        <button
          key={option}
          type="button"
          aria-pressed={value === option}
          onClick={() => onChange(option)}
          className={cx(
            "rounded px-3 py-1 text-xs font-medium",
            value === option ? "bg-surface text-fg shadow-sm" : "text-fg-muted hover:text-fg",
          )}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export function AutosaveToggle({ enabled, onChange }: { enabled: boolean; onChange(enabled: boolean): void }) {
  return (
    <label className="flex items-center gap-2 text-xs text-fg-muted">
      Autosave
      <button
        type="button"
        role="switch"
        aria-checked={enabled}
        aria-label={enabled ? "Disable autosave" : "Enable autosave"}
        onClick={() => onChange(!enabled)}
        className={cx("relative h-5 w-9 rounded-full transition-colors", enabled ? "bg-accent" : "bg-line")}
      >
        <span
          className={cx(
            "absolute top-0.5 size-4 rounded-full bg-white shadow transition-all",
            enabled ? "left-[18px]" : "left-0.5",
          )}
        />
      </button>
    </label>
  );
}

export function CopyNarrativeButton({ text, label }: { text: string; label: string }) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      window.setTimeout(() => setCopied(false), 1500);
    } catch {
      // The clipboard may be refused; nothing else depends on it.
    }
  };
  return (
    <Button variant="secondary" aria-label={label} disabled={text.trim() === ""} onClick={() => void copy()}>
      <Copy className="size-4" aria-hidden />
      {copied ? "Copied" : "Copy narrative"}
    </Button>
  );
}

export function VersionMenu({
  history,
  draftBlank,
  onChoose,
  onCopy,
  onDelete,
  closeOnEscape,
}: {
  history: FrameworkVersionHistory;
  draftBlank: boolean;
  closeOnEscape?: boolean;
  onChoose(id: string): void;
  onCopy(): void;
  onDelete(id: string): void;
}) {
  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState<FrameworkVersion | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const active = history.versions.find((version) => version.id === history.activeVersionId) ?? null;
  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (closeOnEscape && event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", outside);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("mousedown", outside);
      document.removeEventListener("keydown", escape);
    };
  }, [open, closeOnEscape]);
  const none = history.versions.length === 0;
  const title = active?.label ?? "No versions yet";
  const subtitle = active
    ? formatVersionTimestamp(active.updatedAt)
    : draftBlank
      ? "Generate or save to create one"
      : "Create one from current draft";
  return (
    <div ref={box} className="relative">
      <button
        type="button"
        aria-haspopup="true"
        aria-expanded={open}
        disabled={none && draftBlank}
        onClick={() => setOpen(!open)}
        aria-label="Versions"
        className="flex items-center gap-2 rounded-md border border-line bg-surface px-3 py-1 text-left disabled:opacity-50"
      >
        <History className="size-4 text-fg-muted" aria-hidden />
        <span>
          <span className="block text-xs font-semibold text-fg">{title}</span>
          <span className="block text-[11px] text-fg-muted">{subtitle}</span>
        </span>
      </button>
      {open && (
        <div className="absolute right-0 z-30 mt-1 w-80 rounded-lg border border-line bg-surface p-2 shadow-xl">
          <div className="mb-1 flex items-center justify-between px-1">
            <span className="text-xs font-semibold uppercase text-fg-muted">Versions</span>
            <button
              type="button"
              onClick={() => setOpen(false)}
              className="flex items-center gap-1 text-xs text-fg-muted hover:text-fg"
            >
              <X className="size-3" aria-hidden />
              Close
            </button>
          </div>
          {none && (
            <p className="p-2 text-xs text-fg-muted">Generate or save an initial version to start tracking history.</p>
          )}
          <ul className="max-h-80 space-y-1 overflow-y-auto">
            {history.versions.map((version) => (
              <li
                key={version.id}
                className={cx(
                  "flex items-start gap-1 rounded-md p-2",
                  version.id === history.activeVersionId ? "bg-accent/10" : "hover:bg-surface-muted",
                )}
              >
                <button
                  type="button"
                  className="min-w-0 flex-1 text-left"
                  onClick={() => {
                    onChoose(version.id);
                    setOpen(false);
                  }}
                >
                  <span className="flex items-center gap-2 text-sm font-medium text-fg">
                    {version.label}
                    {version.id === history.activeVersionId && (
                      <span className="rounded-full bg-accent px-1.5 text-[10px] text-white">Active</span>
                    )}
                  </span>
                  <span className="block text-[11px] text-fg-muted">
                    Created {formatVersionTimestamp(version.createdAt)}
                  </span>
                  {version.updatedAt !== version.createdAt && (
                    <span className="block text-[11px] text-fg-muted">
                      Updated {formatVersionTimestamp(version.updatedAt)}
                    </span>
                  )}
                </button>
                <button
                  type="button"
                  aria-label={`Copy current draft to a new version from ${version.label}`}
                  disabled={draftBlank}
                  onClick={onCopy}
                  className="rounded p-1 text-fg-muted hover:text-fg disabled:opacity-40"
                >
                  <Copy className="size-3.5" aria-hidden />
                </button>
                <button
                  type="button"
                  aria-label={`Delete ${version.label}`}
                  onClick={() => setConfirming(version)}
                  className="rounded p-1 text-fg-muted hover:text-red-600"
                >
                  <Trash2 className="size-3.5" aria-hidden />
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
      <Modal title="Delete this version?" open={confirming !== null} onClose={() => setConfirming(null)}>
        {confirming && (
          <div className="space-y-3">
            <p className="font-medium text-fg">{confirming.label}</p>
            <p className="text-xs text-fg-muted">Created {formatVersionTimestamp(confirming.createdAt)}</p>
            <p className="text-xs text-fg-muted">Updated {formatVersionTimestamp(confirming.updatedAt)}</p>
            <div className="flex justify-end gap-2">
              <Button variant="secondary" onClick={() => setConfirming(null)}>
                Cancel
              </Button>
              <Button
                className="bg-red-600 hover:bg-red-700"
                onClick={() => {
                  onDelete(confirming.id);
                  setConfirming(null);
                }}
              >
                Delete version
              </Button>
            </div>
          </div>
        )}
      </Modal>
    </div>
  );
}
