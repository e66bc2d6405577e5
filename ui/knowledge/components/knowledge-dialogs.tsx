// The knowledge page's dialogs: confirming a delete (from the list, or from an
// item's own view), and adding to the knowledge base when a section wizard is
// launched for it.
import { FilePlus2, NotebookPen, Upload } from "lucide-react";
import { Button, Modal } from "../../components";

export function ConfirmDeleteDialog({
  open,
  title,
  message,
  confirmLabel,
  busy,
  onCancel,
  onConfirm,
}: {
  open: boolean;
  title: string;
  message: string;
  confirmLabel: string;
  busy?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  return (
    <Modal open={open} title={title} onClose={onCancel}>
      <p className="text-sm">{message}</p>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button onClick={onConfirm} disabled={busy}>
          {confirmLabel}
        </Button>
      </div>
    </Modal>
  );
}

export function AddKnowledgeDialog({
  open,
  onClose,
  onBlankNote,
  onUpload,
}: {
  open: boolean;
  onClose: () => void;
  onBlankNote: () => void;
  onUpload: () => void;
}) {
  const choice =
    "flex w-full items-start gap-3 rounded-lg border border-line p-3 text-left hover:border-accent hover:bg-surface-muted";
  return (
    <Modal open={open} title="Add to knowledge base" onClose={onClose}>
      <p className="mb-3 text-sm text-fg-muted">
        Start a new note or upload source files for this project&apos;s knowledge base.
      </p>
      <div className="flex flex-col gap-2">
        <button type="button" className={choice} onClick={onBlankNote}>
          <NotebookPen size={18} className="mt-0.5 text-accent" />
          <span>
            <span className="block text-sm font-medium">Blank note</span>
            <span className="block text-xs text-fg-muted">
              Create a markdown note for research, summaries, and working context.
            </span>
          </span>
        </button>
        <button type="button" className={choice} onClick={onUpload}>
          <Upload size={18} className="mt-0.5 text-accent" />
          <span>
            <span className="block text-sm font-medium">Upload file</span>
            <span className="block text-xs text-fg-muted">
              Add PDFs, docs, spreadsheets, images, and other source material.
            </span>
          </span>
        </button>
      </div>
      <div className="mt-4 flex justify-end">
        <Button variant="secondary" onClick={onClose}>
          <FilePlus2 size={14} />
          Close
        </Button>
      </div>
    </Modal>
  );
}
