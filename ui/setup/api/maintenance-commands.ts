// The storage maintenance commands behind the Danger Zone: checking a proposed
// location before it is applied, returning to the default location, the
// uninstall preview, removing data at the default location, revealing a path
// and ending the program. Answers are checked for the fields the page reads.
import { invoke, invokeChecked, z } from "../../bridge";
import type { StorageChangeArgs, StorageChangeResult } from "./storage-commands";

const storageChangePreviewSchema = z.looseObject({ valid: z.boolean(), warnings: z.array(z.string()) });
export type StorageChangePreview = z.infer<typeof storageChangePreviewSchema>;

const storageChangeResultSchema = z.looseObject({ requiresRestart: z.boolean(), message: z.string() });

const componentSchema = z.looseObject({
  id: z.string(),
  label: z.string(),
  description: z.string(),
  byteSize: z.number(),
  removable: z.boolean(),
  checkedByDefault: z.boolean(),
  disabledReason: z.optional(z.string()),
});

const uninstallPreviewSchema = z.looseObject({
  appVersion: z.string(),
  platform: z.string(),
  installMethod: z.string(),
  components: z.array(componentSchema),
  customLocations: z.array(z.looseObject({ label: z.string(), path: z.string() })),
  platformCompleteSteps: z.array(z.looseObject({ stepNumber: z.number(), title: z.string(), detail: z.string() })),
  linuxPackageRemoveCommand: z.optional(z.string()),
  primaryRevealPath: z.optional(z.string()),
  isActiveWorkspaceAtDefault: z.boolean(),
  isActiveFilesDbAtDefault: z.boolean(),
});

export type UninstallPreview = z.infer<typeof uninstallPreviewSchema>;
export type UninstallComponent = z.infer<typeof componentSchema>;

export async function previewStorageChange(args: StorageChangeArgs): Promise<StorageChangePreview> {
  return invokeChecked("preview_storage_change", { ...args }, storageChangePreviewSchema);
}

export async function resetStorageToDefault(): Promise<StorageChangeResult> {
  return invokeChecked("reset_storage_to_default", undefined, storageChangeResultSchema);
}

export async function getUninstallPreview(): Promise<UninstallPreview> {
  return invokeChecked("get_uninstall_preview", undefined, uninstallPreviewSchema);
}

export interface PurgeFlags {
  deleteWorkspaceDb: boolean;
  deleteFilesDb: boolean;
  deleteAppConfig: boolean;
}

export async function purgeDefaultStorageData(flags: PurgeFlags): Promise<void> {
  await invoke("purge_default_storage_data_command", { ...flags });
}

export async function revealStoragePath(path: string): Promise<void> {
  await invoke("reveal_storage_path_command", { path });
}

export async function launchAppUninstaller(): Promise<void> {
  await invoke("launch_app_uninstaller_command");
}
