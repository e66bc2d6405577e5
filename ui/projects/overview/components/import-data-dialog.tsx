// The "Import Data" dialog: choose an export folder (read by the native
// command), see what it holds, then import it as a new project or restore it
// into this one after confirming the replacement.
import { useState } from "react";
import { Button, Modal, TextInput, errorMessageOf, showToast } from "../../../components";
import type { Project } from "../../../data";
import { buildImportPreview, type ImportPreview } from "../services/package-read";
import type { ImportRequest } from "../services/package-import";
import { readProjectExportFolder, type PickedImportFolder } from "../api/package-commands";

const countLabels: [keyof ImportPreview["counts"], string][] = [
  ["notes", "Notes"],
  ["documents", "Documents"],
  ["frameworks", "Frameworks"],
  ["tasks", "Tasks"],
  ["chats", "Chats"],
  ["meetingNotes", "Meeting notes"],
];

function PreviewSummary({ preview }: { preview: ImportPreview }) {
  return (
    <div className="space-y-2 rounded-lg border border-line p-3 text-sm">
      <ul className="grid grid-cols-2 gap-1 text-fg-muted">
        {countLabels.map(([key, label]) => (
          <li key={key}>
            {label}: {preview.counts[key]}
          </li>
        ))}
        {preview.missingFileCount > 0 && <li>Missing original files: {preview.missingFileCount}</li>}
      </ul>
      {preview.warnings.map((warning) => (
        <p key={warning} role="note" className="text-amber-700 dark:text-amber-400">
          {warning}
        </p>
      ))}
    </div>
  );
}

export function ImportDataDialog({
  project,
  open,
  busy,
  onClose,
  onImport,
}: {
  project: Project;
  open: boolean;
  busy: boolean;
  onClose(): void;
  onImport(request: ImportRequest): Promise<boolean>;
}) {
  const [folder, setFolder] = useState<PickedImportFolder | null>(null);
  const [preview, setPreview] = useState<ImportPreview | null>(null);
  const [error, setError] = useState("");
  const [mode, setMode] = useState<"new" | "replace">("new");
  const [name, setName] = useState("");
  const [confirmed, setConfirmed] = useState(false);
  const reset = () => {
    setFolder(null);
    setPreview(null);
    setError("");
    setMode("new");
    setName("");
    setConfirmed(false);
  };
  const close = () => {
    reset();
    onClose();
  };

  const choose = async () => {
    setError("");
    try {
      const picked = await readProjectExportFolder();
      if (!picked) return;
      const next = buildImportPreview(picked);
      setFolder(picked);
      setPreview(next);
      setName(next.projectName);
    } catch (failure) {
      setFolder(null);
      setPreview(null);
      setError(errorMessageOf(failure));
    }
  };

  const start = async () => {
    const refuse = (message: string) => showToast("Import failed", message, "error");
    if (!folder || !preview) return refuse("Choose an export folder before importing.");
    if (mode === "new" && !name.trim()) return refuse("Enter a project name before importing.");
    if (mode === "replace" && !confirmed) return refuse("Confirm that you want to replace all data in this project.");
    const request: ImportRequest =
      mode === "new" ? { folder, mode, projectName: name } : { folder, mode, targetProjectId: project.id };
    if (await onImport(request)) close();
  };

  const ready = Boolean(folder && preview) && (mode === "new" ? name.trim() !== "" : confirmed);
  return (
    <Modal title="Import Data" open={open} onClose={close}>
      <div className="space-y-4 p-5 text-sm">
        <p className="text-fg-muted">
          Restore a project from an Export Data folder. JSON files are the source of truth; markdown files are included
          for readability.
        </p>
        <div className="flex items-start gap-3">
          <div className="min-w-0 flex-1">
            <p className="break-all font-medium text-fg">{folder?.folderPath ?? "No export folder selected"}</p>
            {preview && (
              <p className="text-fg-muted">
                {preview.projectName} · exported {preview.exportedAt} · schema v{preview.schemaVersion}
              </p>
            )}
          </div>
          <Button variant="secondary" disabled={busy} onClick={() => void choose()}>
            Choose Folder
          </Button>
        </div>
        {error && (
          <p role="alert" className="text-red-600">
            {error}
          </p>
        )}
        {preview && <PreviewSummary preview={preview} />}
        <fieldset className="space-y-3" disabled={busy}>
          <label className="flex gap-2">
            <input type="radio" name="import-mode" checked={mode === "new"} onChange={() => setMode("new")} />
            <span>
              <span className="font-medium text-fg">Import as new project</span>
              <br />
              <span className="text-fg-muted">Creates a separate project and remaps imported IDs.</span>
            </span>
          </label>
          {mode === "new" && (
            <label className="block space-y-1 pl-6">
              <span className="font-medium text-fg">Project name</span>
              <TextInput
                value={name}
                placeholder="Enter a name for the imported project"
                onChange={(event) => setName(event.target.value)}
              />
              <span className="block text-xs text-fg-subtle">
                If a project with this name already exists, Tavorin will add an imported suffix automatically.
              </span>
            </label>
          )}
          <label className="flex gap-2">
            <input type="radio" name="import-mode" checked={mode === "replace"} onChange={() => setMode("replace")} />
            <span>
              <span className="font-medium text-fg">Restore into this project</span>
              <br />
              <span className="text-fg-muted">Replaces all existing data in {project.name}.</span>
            </span>
          </label>
          {mode === "replace" && (
            <label className="flex gap-2 pl-6">
              <input type="checkbox" checked={confirmed} onChange={(event) => setConfirmed(event.target.checked)} />
              <span>I understand this will permanently replace all data in this project.</span>
            </label>
          )}
        </fieldset>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={close}>
            Cancel
          </Button>
          <Button disabled={!ready || busy} onClick={() => void start()}>
            {busy ? "Importing..." : "Import"}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
