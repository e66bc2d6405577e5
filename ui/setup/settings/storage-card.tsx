// The "Workspace storage" card: where both databases live, moving the
// workspace folder, a folder of its own for the files database, and the way
// back to the default location. Every change is checked by the native side
// first; warnings about cloud-synced folders are shown and must be accepted
// before anything is copied. A change that needs it restarts the program.
import { useState, type ReactNode } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Database, FolderOpen, HardDrive, Loader2, RotateCcw } from "lucide-react";
import { Button, Card } from "../../components";
import { relaunchApp } from "../../bridge";
import { previewStorageChange, resetStorageToDefault } from "../api/maintenance-commands";
import {
  applyStorageConfig,
  getStorageConfig,
  pickFilesDatabaseDirectory,
  pickWorkspaceDirectory,
  storageQueryKeys,
  type DatabaseFileInfo,
  type StorageChangeArgs,
  type StorageConfigResponse,
} from "../api/storage-commands";
import { formatByteSize } from "../wizard/wizard-steps";
import { errorText } from "./error-text";
import { useConfirmDialog } from "./confirm-dialog";

type StorageAction = "reset" | "workspace" | "files-db";

const beforeRelocating = [
  "You are responsible for backups.",
  "You may have issues with Tavorin if using a cloud sync-based folder.",
  "Tavorin will restart after relocation.",
  "Data at the previous location is not deleted automatically.",
];

function DatabaseTile({ file }: { file: DatabaseFileInfo }) {
  return (
    <div className="flex items-center gap-2 rounded-md border border-line bg-surface px-3 py-2">
      <Database className="size-4 text-accent" aria-hidden />
      <span className="truncate font-mono text-xs text-fg">{file.filename}</span>
      <span className="ml-auto text-xs text-fg-subtle">{formatByteSize(file.byteSize)}</span>
    </div>
  );
}

function ActionButton({
  running,
  disabled,
  onClick,
  icon,
  children,
}: {
  running: boolean;
  disabled: boolean;
  onClick: () => void;
  icon: ReactNode;
  children: ReactNode;
}) {
  return (
    <Button variant="secondary" disabled={disabled} onClick={onClick}>
      {running ? <Loader2 className="size-4 animate-spin" aria-hidden /> : icon}
      {children}
    </Button>
  );
}

function CurrentLocation({ config }: { config: StorageConfigResponse }) {
  return (
    <div className="space-y-2 rounded-lg border border-line bg-surface-muted/40 p-3">
      <div className="text-xs font-medium uppercase tracking-wide text-fg-subtle">Current location</div>
      <div className="break-all font-mono text-xs text-fg">{config.workspaceRoot}</div>
      <div className="grid gap-2 sm:grid-cols-2">
        <DatabaseTile file={config.workspaceDb} />
        <DatabaseTile file={config.filesDb} />
      </div>
      {config.filesDatabaseMode === "custom" && (
        <div className="text-xs text-fg-muted">
          Files database is on a separate path:{" "}
          <span className="break-all font-mono text-fg">{config.filesDb.absolutePath}</span>
        </div>
      )}
    </div>
  );
}

export function StorageCard() {
  const queryClient = useQueryClient();
  const configQuery = useQuery({ queryKey: storageQueryKeys.storageConfig, queryFn: getStorageConfig });
  const [action, setAction] = useState<StorageAction | null>(null);
  const [error, setError] = useState("");
  const [advanced, setAdvanced] = useState(false);
  const [acknowledged, setAcknowledged] = useState(false);
  const { confirm, dialog } = useConfirmDialog();

  const refresh = () => queryClient.invalidateQueries({ queryKey: storageQueryKeys.storageConfig });

  const finish = async (requiresRestart: boolean) => {
    if (requiresRestart) await relaunchApp();
    else await refresh();
  };

  const relocate = async (kind: "workspace" | "files-db", args: StorageChangeArgs, fallback: string) => {
    setAction(kind);
    setError("");
    try {
      const preview = await previewStorageChange(args);
      if (preview.warnings.length > 0) {
        const accepted = await confirm({
          title: "Relocate anyway?",
          message: preview.warnings.join(" "),
          confirmLabel: "Relocate",
        });
        if (!accepted) return;
      }
      const result = await applyStorageConfig(args);
      await finish(result.requiresRestart);
    } catch (failure) {
      setError(errorText(failure, fallback));
    } finally {
      setAction(null);
    }
  };

  const changeWorkspace = async () => {
    const folder = await pickWorkspaceDirectory().catch((failure: unknown) => {
      setError(errorText(failure, "Could not relocate workspace."));
      return null;
    });
    if (!folder) return;
    if (!acknowledged) return setError("Confirm that you understand the relocation risks first.");
    await relocate(
      "workspace",
      {
        workspaceMode: "custom",
        workspaceDirectory: folder,
        filesDatabaseMode: "same-as-workspace",
        filesDatabaseDirectory: null,
      },
      "Could not relocate workspace.",
    );
  };

  const chooseFilesFolder = async (config: StorageConfigResponse) => {
    const folder = await pickFilesDatabaseDirectory().catch((failure: unknown) => {
      setError(errorText(failure, "Could not relocate files database."));
      return null;
    });
    if (!folder) return;
    if (!acknowledged) return setError("Confirm that you understand the relocation risks first.");
    const customWorkspace = config.workspaceMode === "custom";
    await relocate(
      "files-db",
      {
        workspaceMode: customWorkspace ? "custom" : "default",
        workspaceDirectory: customWorkspace ? config.workspaceRoot : null,
        filesDatabaseMode: "custom",
        filesDatabaseDirectory: folder,
      },
      "Could not relocate files database.",
    );
  };

  const reset = async () => {
    const accepted = await confirm({
      title: "Reset to default location",
      message:
        "Reset workspace storage to the default location? Tavorin will restart and copy both databases to the default workspace folder.",
      confirmLabel: "Reset",
    });
    if (!accepted) return;
    setAction("reset");
    setError("");
    try {
      const result = await resetStorageToDefault();
      await finish(result.requiresRestart);
    } catch (failure) {
      setError(errorText(failure, "Could not reset storage."));
    } finally {
      setAction(null);
    }
  };

  const config = configQuery.data;
  const busy = action !== null;
  return (
    <Card className="space-y-4">
      <div className="flex items-start gap-3">
        <HardDrive className="mt-0.5 size-5 text-accent" aria-hidden />
        <div className="space-y-1">
          <h3 className="text-base font-semibold text-fg">Workspace storage</h3>
          <p className="text-sm text-fg-muted">
            Project data lives in two SQLite databases inside the workspace folder. Transcription models and sign-in
            tokens stay in the application-data folder and the system keyring.
          </p>
        </div>
      </div>
      {!config ? (
        configQuery.isError ? (
          <p className="text-sm text-red-600">
            {errorText(configQuery.error, "Could not load storage configuration.")}
          </p>
        ) : (
          <div className="space-y-1 text-sm text-fg-muted">
            <p>Loading your workspace storage configuration.</p>
            <p className="flex items-center gap-2">
              <Loader2 className="size-4 animate-spin" aria-hidden />
              Loading storage configuration…
            </p>
          </div>
        )
      ) : (
        <>
          <CurrentLocation config={config} />
          <div className="space-y-2 rounded-lg border border-amber-500/40 bg-amber-500/10 p-3">
            <div className="text-sm font-medium text-fg">Before relocating</div>
            <ul className="list-disc space-y-0.5 pl-5 text-sm text-fg-muted">
              {beforeRelocating.map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
            <label className="flex items-center gap-2 text-sm font-medium text-fg">
              <input
                type="checkbox"
                checked={acknowledged}
                onChange={(e) => setAcknowledged(e.target.checked)}
                className="size-4"
              />
              I understand the risks
            </label>
          </div>
          {advanced && (
            <div className="space-y-2 rounded-lg border border-line p-3">
              <div className="text-sm font-medium text-fg">Separate files database</div>
              <p className="text-sm text-fg-muted">
                Store large uploads and recordings on a different drive while keeping workspace metadata on the current
                workspace path.
              </p>
              <ActionButton
                running={action === "files-db"}
                disabled={busy || !acknowledged}
                onClick={() => void chooseFilesFolder(config)}
                icon={<FolderOpen className="size-4" aria-hidden />}
              >
                Choose files database folder
              </ActionButton>
            </div>
          )}
          {error && (
            <p className="text-sm text-red-600" role="alert">
              {error}
            </p>
          )}
          <div className="flex flex-wrap gap-2">
            <ActionButton
              running={action === "reset"}
              disabled={busy}
              onClick={() => void reset()}
              icon={<RotateCcw className="size-4" aria-hidden />}
            >
              Reset to default location
            </ActionButton>
            <ActionButton
              running={action === "workspace"}
              disabled={busy || !acknowledged}
              onClick={() => void changeWorkspace()}
              icon={<FolderOpen className="size-4" aria-hidden />}
            >
              Change workspace folder
            </ActionButton>
            <Button variant="ghost" disabled={busy} onClick={() => setAdvanced((shown) => !shown)}>
              {advanced ? "Hide advanced" : "Advanced: separate files DB"}
            </Button>
          </div>
        </>
      )}
      {dialog}
    </Card>
  );
}
