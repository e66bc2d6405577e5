// "Add from knowledge base": the attached project's notes and documents with
// check boxes; the chosen ones join the composer's attachments.
import { useState } from "react";
import type { AssistantAttachment } from "../../ai";
import { Button, Modal } from "../../components";
import type { Document, Note } from "../../data";
import { chosenAttachments, documentKey, noteKey } from "../services/composer/knowledge-attachments";

export interface KnowledgePickerDialogProps {
  open: boolean;
  loading: boolean;
  notes: readonly Note[];
  documents: readonly Document[];
  onClose: () => void;
  onAdd: (attachments: AssistantAttachment[]) => void;
}

export function KnowledgePickerDialog({ open, loading, notes, documents, onClose, onAdd }: KnowledgePickerDialogProps) {
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const close = () => {
    setChosen(new Set());
    onClose();
  };
  const toggle = (key: string, on: boolean) => {
    const next = new Set(chosen);
    if (on) next.add(key);
    else next.delete(key);
    setChosen(next);
  };
  const rows = [
    ...notes.map((note) => ({ key: noteKey(note), label: note.title.trim() || "Untitled note", kind: "Note" })),
    ...documents.map((document) => ({ key: documentKey(document), label: document.name, kind: "Document" })),
  ];
  return (
    <Modal title="Add from knowledge base" open={open} onClose={close}>
      <div className="space-y-3 text-sm">
        {loading && <p className="text-fg-muted">Loading project knowledge…</p>}
        {!loading && rows.length === 0 && (
          <p className="text-fg-muted">This project does not have any notes or documents in the knowledge base yet.</p>
        )}
        {!loading && rows.length > 0 && (
          <ul className="max-h-80 space-y-1 overflow-y-auto">
            {rows.map((row) => (
              <li key={row.key}>
                <label className="flex items-center gap-2">
                  <input
                    type="checkbox"
                    checked={chosen.has(row.key)}
                    onChange={(event) => toggle(row.key, event.target.checked)}
                  />
                  <span className="min-w-0 flex-1 truncate">{row.label}</span>
                  <span className="text-xs text-fg-subtle">{row.kind}</span>
                </label>
              </li>
            ))}
          </ul>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={close}>
            Cancel
          </Button>
          <Button
            disabled={chosen.size === 0}
            onClick={() => {
              onAdd(chosenAttachments(notes, documents, chosen));
              close();
            }}
          >
            Add selected
          </Button>
        </div>
      </div>
    </Modal>
  );
}
