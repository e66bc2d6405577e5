// The storage commands of the native core as the front end uses them: the
// locations and wizard progress in `storage.json`, applying custom locations,
// and the native folder pickers. Answers are checked for the fields the pages
// rely on, so a changed native answer fails here with a clear sentence rather
// than as a blank page later.
import { invoke, invokeChecked, z } from "../../bridge";

const databaseFileSchema = z.looseObject({
  filename: z.string(),
  absolutePath: z.string(),
  byteSize: z.number(),
});

const storageConfigSchema = z.looseObject({
  workspaceRoot: z.string(),
  workspaceDbPath: z.string(),
  filesDbPath: z.string(),
  workspaceMode: z.string(),
  filesDatabaseMode: z.string(),
  workspaceDb: databaseFileSchema,
  filesDb: databaseFileSchema,
  installWizardCompleted: z.boolean(),
  installWizardLastCompletedStep: z.string(),
  legacyAssetsMigrated: z.boolean(),
});

export type StorageConfigResponse = z.infer<typeof storageConfigSchema>;
export type DatabaseFileInfo = z.infer<typeof databaseFileSchema>;

const storageChangeResultSchema = z.looseObject({ requiresRestart: z.boolean(), message: z.string() });
export type StorageChangeResult = z.infer<typeof storageChangeResultSchema>;

export interface StorageChangeArgs {
  workspaceMode: "custom" | "default";
  workspaceDirectory?: string | null;
  filesDatabaseMode?: "custom" | "same-as-workspace" | null;
  filesDatabaseDirectory?: string | null;
}

export const storageQueryKeys = {
  storageConfig: ["storage-config"] as const,
};

export async function getStorageConfig(): Promise<StorageConfigResponse> {
  return invokeChecked("get_storage_config", undefined, storageConfigSchema);
}

export async function setInstallWizardProgress(completed: boolean, lastCompletedStep: string): Promise<void> {
  await invoke("set_install_wizard_progress", { completed, lastCompletedStep });
}

export async function applyStorageConfig(args: StorageChangeArgs): Promise<StorageChangeResult> {
  return invokeChecked("apply_storage_config", { ...args }, storageChangeResultSchema);
}

const pickedFolderSchema = z.nullable(z.string());

// The chosen folder, or null when the user cancelled the dialog.
export async function pickWorkspaceDirectory(): Promise<string | null> {
  return invokeChecked("pick_workspace_directory", undefined, pickedFolderSchema);
}

export async function pickFilesDatabaseDirectory(): Promise<string | null> {
  return invokeChecked("pick_files_database_directory", undefined, pickedFolderSchema);
}
