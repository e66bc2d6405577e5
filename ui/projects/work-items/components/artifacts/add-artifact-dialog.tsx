// "Add artifact": choose the kind of execution view and, optionally, its
// title. It cannot be closed while the project is being saved.
import { useState } from "react";
import { Button, Modal, TextInput, cx } from "../../../../components";
import { artifactCatalogue, catalogueEntry, type ArtifactType } from "../../../../workspace/work-items/artifacts";
import { GanttArtifactView } from "./gantt-view-slot";

export function AddArtifactDialog({
  open,
  pending,
  onClose,
  onCreate,
}: {
  open: boolean;
  pending: boolean;
  onClose(): void;
  onCreate(type: ArtifactType, title: string): Promise<boolean>;
}) {
  const [type, setType] = useState<ArtifactType>("kanban_board");
  const [title, setTitle] = useState("");
  const label = catalogueEntry(type).label;
  const offered = artifactCatalogue.filter((entry) => entry.type !== "gantt_chart" || GanttArtifactView !== null);
  const close = () => {
    if (pending) return;
    setType("kanban_board");
    setTitle("");
    onClose();
  };
  return (
    <Modal title="Add artifact" open={open} onClose={close}>
      <form
        className="flex flex-col gap-3"
        onSubmit={async (event) => {
          event.preventDefault();
          if (await onCreate(type, title)) {
            setType("kanban_board");
            setTitle("");
          }
        }}
      >
        <p className="text-fg-muted">Choose the execution view you want to add to this project.</p>
        <div role="radiogroup" aria-label="Artifact type" className="flex flex-col gap-2">
          {offered.map((entry) => (
            <button
              key={entry.type}
              type="button"
              role="radio"
              aria-checked={type === entry.type}
              onClick={() => setType(entry.type)}
              className={cx(
                "rounded-lg border p-3 text-left",
                type === entry.type ? "border-accent bg-accent/10" : "border-line hover:bg-surface-muted",
              )}
            >
              <span className="block font-medium">{entry.label}</span>
              <span className="block text-xs text-fg-muted">{entry.description}</span>
            </button>
          ))}
        </div>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Title
          <TextInput value={title} placeholder={label} onChange={(event) => setTitle(event.target.value)} />
          <span className="text-xs font-normal text-fg-muted">Leave blank to use “{label}”.</span>
        </label>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={close} disabled={pending}>
            Cancel
          </Button>
          <Button type="submit" disabled={pending}>
            Create artifact
          </Button>
        </div>
      </form>
    </Modal>
  );
}

export function DeleteArtifactDialog({
  title,
  open,
  pending,
  onClose,
  onDelete,
}: {
  title: string;
  open: boolean;
  pending: boolean;
  onClose(): void;
  onDelete(): void;
}) {
  return (
    <Modal title="Delete artifact" open={open} onClose={onClose}>
      <p>
        Delete {title}? The shared task data will stay in the project, but this artifact will disappear from the landing
        page.
      </p>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button onClick={onDelete} disabled={pending} className="bg-red-600 hover:bg-red-700">
          Delete artifact
        </Button>
      </div>
    </Modal>
  );
}
