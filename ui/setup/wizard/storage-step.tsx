// The storage step: keep the default workspace folder, or choose custom
// folders for the two databases, which takes a relaunch to come into force.
import type { ReactNode } from "react";
import { FolderOpen, HardDrive, TriangleAlert } from "lucide-react";
import { Button, cx } from "../../components";
import type { StorageConfigResponse } from "../api/storage-commands";
import { canContinueStorage, type StorageSelection } from "./wizard-steps";
import { StepActions, StepHeading } from "./wizard-parts";

export interface StorageStepProps {
  config: StorageConfigResponse | undefined;
  selection: StorageSelection;
  onChange: (patch: Partial<StorageSelection>) => void;
  onPickWorkspace: () => void;
  onPickFiles: () => void;
  applying: boolean;
  error: string;
  onBack: () => void;
  onContinue: () => void;
}

function Choice({
  checked,
  label,
  onSelect,
  children,
}: {
  checked: boolean;
  label: string;
  onSelect: () => void;
  children: ReactNode;
}) {
  return (
    <div
      className={cx("rounded-lg border p-4 transition-colors", checked ? "border-accent bg-accent/5" : "border-line")}
    >
      <label className="flex cursor-pointer items-center gap-3 text-sm font-medium text-fg">
        <input
          type="radio"
          name="storage-choice"
          checked={checked}
          onChange={onSelect}
          className="size-4 accent-[var(--tv-accent)]"
        />
        {label}
      </label>
      <div className="mt-2 space-y-1 pl-7 text-sm text-fg-muted">{children}</div>
    </div>
  );
}

function FolderPicker({
  label,
  button,
  path,
  onPick,
}: {
  label?: string;
  button: string;
  path: string | null;
  onPick: () => void;
}) {
  return (
    <div className="space-y-1.5">
      {label && <div className="text-xs font-medium text-fg">{label}</div>}
      <Button variant="secondary" onClick={onPick}>
        <FolderOpen className="size-4" aria-hidden />
        {button}
      </Button>
      {path && <div className="break-all font-mono text-xs text-fg">{path}</div>}
    </div>
  );
}

export function StorageStep(props: StorageStepProps) {
  const { selection, onChange } = props;
  const custom = selection.choice === "custom";
  const different = selection.split === "different";
  return (
    <div className="space-y-6">
      <StepHeading icon={<HardDrive className="size-5" aria-hidden />} title="Workspace storage">
        <p>Tavorin stores your project data in two SQLite databases inside your workspace folder.</p>
      </StepHeading>
      <div className="space-y-3">
        <Choice
          checked={!custom}
          label="Use the default Tavorin workspace folder"
          onSelect={() => onChange({ choice: "default" })}
        >
          <div className="break-all font-mono text-xs text-fg">{props.config?.workspaceRoot ?? "Loading…"}</div>
          <div>tavorin.db — projects, notes, tasks, settings</div>
          <div>tavorin_files.db — uploads and meeting recordings</div>
        </Choice>
        <Choice
          checked={custom}
          label="Choose a custom workspace folder"
          onSelect={() => onChange({ choice: "custom" })}
        >
          {!custom ? (
            <div>Select this option to choose where Tavorin stores your databases.</div>
          ) : (
            <div className="space-y-3 pt-1">
              <div
                className="inline-flex rounded-md border border-line p-0.5"
                role="group"
                aria-label="Database locations"
              >
                {(["same", "different"] as const).map((split) => (
                  <button
                    key={split}
                    type="button"
                    aria-pressed={selection.split === split}
                    onClick={() => onChange(split === "same" ? { split, filesFolder: null } : { split })}
                    className={cx(
                      "rounded px-3 py-1 text-xs font-medium",
                      selection.split === split ? "bg-accent text-white" : "text-fg-muted hover:text-fg",
                    )}
                  >
                    {split === "same" ? "Same location" : "Different locations"}
                  </button>
                ))}
              </div>
              <div>
                {different
                  ? "Choose one folder for workspace metadata and another for uploads and recordings."
                  : "Both tavorin.db and tavorin_files.db will live in the folder you choose."}
              </div>
              <FolderPicker
                label={different ? "Workspace folder (tavorin.db)" : undefined}
                button="Browse workspace folder…"
                path={selection.workspaceFolder}
                onPick={props.onPickWorkspace}
              />
              {different && (
                <FolderPicker
                  label="Files folder (tavorin_files.db)"
                  button="Browse files folder…"
                  path={selection.filesFolder}
                  onPick={props.onPickFiles}
                />
              )}
            </div>
          )}
        </Choice>
        {props.error && (
          <p className="text-sm text-red-600 dark:text-red-400" role="alert">
            {props.error}
          </p>
        )}
      </div>
      {custom && (
        <div className="space-y-2 rounded-lg border border-amber-500/40 bg-amber-500/10 p-4 text-sm">
          <div className="flex items-center gap-2 font-medium text-amber-700 dark:text-amber-300">
            <TriangleAlert className="size-4" aria-hidden />
            Advanced storage location
          </div>
          <ul className="list-disc space-y-0.5 pl-5 text-fg-muted">
            <li>You are responsible for your storage locations.</li>
            <li>You may have issues with Tavorin if using a cloud sync-based folder.</li>
            <li>Tavorin will restart after applying a custom workspace folder.</li>
            <li>Data at the previous location is not deleted automatically.</li>
          </ul>
          <label className="flex items-center gap-2 pt-1 font-medium text-fg">
            <input
              type="checkbox"
              checked={selection.risksAccepted}
              onChange={(event) => onChange({ risksAccepted: event.target.checked })}
              className="size-4"
            />
            I understand the risks
          </label>
        </div>
      )}
      <StepActions>
        <Button variant="ghost" onClick={props.onBack}>
          Back
        </Button>
        <Button onClick={props.onContinue} disabled={props.applying || !canContinueStorage(selection)}>
          {props.applying ? "Applying…" : "Continue"}
        </Button>
      </StepActions>
    </div>
  );
}
