// The last step: a summary of where the workspace lives, and the way into the
// application.
import { CircleCheck, Database } from "lucide-react";
import { Button } from "../../components";
import type { DatabaseFileInfo, StorageConfigResponse } from "../api/storage-commands";
import { formatByteSize } from "./wizard-steps";
import { StepActions } from "./wizard-parts";

function DatabaseTile({ file, description }: { file: DatabaseFileInfo; description: string }) {
  return (
    <div className="flex items-start gap-3 rounded-lg border border-line bg-surface p-3">
      <Database className="mt-0.5 size-4 text-accent" aria-hidden />
      <div className="min-w-0">
        <div className="flex items-baseline gap-2">
          <span className="truncate font-mono text-sm text-fg">{file.filename}</span>
          <span className="text-xs text-fg-subtle">{formatByteSize(file.byteSize)}</span>
        </div>
        <div className="text-xs text-fg-muted">{description}</div>
      </div>
    </div>
  );
}

export function FinishStep({
  config,
  onBack,
  onEnter,
}: {
  config: StorageConfigResponse | undefined;
  onBack: () => void;
  onEnter: () => void;
}) {
  return (
    <div className="space-y-6">
      <div className="flex items-start gap-4 rounded-lg border border-emerald-500/40 bg-emerald-500/10 p-4">
        <CircleCheck className="mt-0.5 size-6 shrink-0 text-emerald-600 dark:text-emerald-400" aria-hidden />
        <div className="space-y-1">
          <h1 className="text-xl font-semibold text-fg">You're ready</h1>
          <p className="text-sm text-fg-muted">
            Tavorin is configured on this device. Your workspace, device profile, and local AI setup are in place.
          </p>
        </div>
      </div>
      {config && (
        <div className="space-y-3 rounded-lg border border-line bg-surface-muted/40 p-4">
          <div className="text-sm font-medium text-fg">Workspace storage</div>
          <div className="break-all font-mono text-xs text-fg">{config.workspaceRoot}</div>
          <div className="grid gap-3 sm:grid-cols-2">
            <DatabaseTile file={config.workspaceDb} description="Projects, notes, tasks, settings" />
            <DatabaseTile file={config.filesDb} description="Uploads and meeting recordings" />
          </div>
          <p className="text-xs text-fg-subtle">
            Change workspace storage later from Settings → General → Danger Zone.
          </p>
        </div>
      )}
      <StepActions>
        <Button variant="ghost" onClick={onBack}>
          Back
        </Button>
        <Button onClick={onEnter}>Enter Tavorin</Button>
      </StepActions>
    </div>
  );
}
