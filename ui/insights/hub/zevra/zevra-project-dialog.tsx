// "Select projects": which projects the summary e-mail covers. It opens on
// the effective selection; saving with every project ticked follows the
// project list from then on.
import { useState } from "react";
import { Button, Modal } from "../../../components";
import type { Project } from "../../../data";

export interface ZevraProjectDialogProps {
  open: boolean;
  projects: readonly Project[];
  selectedIds: readonly string[];
  onClose: () => void;
  onSave: (ids: string[], explicit: boolean) => void;
}

// The ticks are born with each opening from the selection as it is then.
export function ZevraProjectDialog({ open, ...props }: ZevraProjectDialogProps) {
  return open ? <ZevraProjectForm {...props} /> : null;
}

function ZevraProjectForm({ projects, selectedIds, onClose, onSave }: Omit<ZevraProjectDialogProps, "open">) {
  const [ticked, setTicked] = useState<ReadonlySet<string>>(
    () => new Set(selectedIds.length ? selectedIds : projects.map((project) => project.id)),
  );
  const sorted = [...projects].sort((a, b) => a.name.localeCompare(b.name));
  const toggle = (id: string, on: boolean) =>
    setTicked((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  const save = () => {
    const ids = sorted.filter((project) => ticked.has(project.id)).map((project) => project.id);
    onSave(ids, ids.length !== projects.length);
  };
  return (
    <Modal title="Select projects" open onClose={onClose}>
      <div className="space-y-3">
        <p className="text-sm text-fg-muted">
          Choose which projects are included in Zevra summary generation. At least one project is required.
        </p>
        <div className="flex items-center gap-2">
          <Button variant="secondary" onClick={() => setTicked(new Set(projects.map((project) => project.id)))}>
            Select all
          </Button>
          <Button variant="secondary" onClick={() => setTicked(new Set())}>
            Clear all
          </Button>
          <span className="ml-auto text-xs text-fg-muted">
            {ticked.size} of {projects.length} selected
          </span>
        </div>
        <ul className="max-h-72 space-y-1 overflow-auto rounded-md border border-line p-2">
          {sorted.map((project) => (
            <li key={project.id}>
              <label className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={ticked.has(project.id)}
                  onChange={(event) => toggle(project.id, event.target.checked)}
                />
                {project.name}
              </label>
            </li>
          ))}
        </ul>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={ticked.size === 0} onClick={save}>
            Save selection
          </Button>
        </div>
      </div>
    </Modal>
  );
}
