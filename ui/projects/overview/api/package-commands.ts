// The native side of a project package: the folder the user picks to import
// from (its text files read, its byte files listed), the copy of one byte file
// from that folder into the files database, and the check of a recording.
import { invokeChecked, z } from "../../../bridge";
import type { ImportFolder } from "../services/package-read";

const packageFileSchema = z.union([
  z.looseObject({ path: z.string(), encoding: z.literal("file"), size: z.number() }),
  z.looseObject({ path: z.string(), encoding: z.enum(["utf8", "base64"]), content: z.string() }),
]);
const pickedFolderSchema = z.nullable(z.looseObject({
  folderPath: z.string(),
  files: z.array(packageFileSchema),
  skippedEntries: z.optional(z.array(z.string())),
}));

export type PickedImportFolder = ImportFolder & { skippedEntries?: string[] };

// Null when the user cancelled the folder choice.
export function readProjectExportFolder(): Promise<PickedImportFolder | null> {
  return invokeChecked("read_project_export_folder", undefined, pickedFolderSchema);
}

export interface PackageFileImport {
  folderPath: string;
  path: string;
  kind: "document" | "recording";
  assetId: string;
  projectId: string;
  name: string;
  mimeType: string;
}

// The stored asset's files URI.
export function importProjectPackageFile(input: PackageFileImport): Promise<string> {
  return invokeChecked("import_project_package_file", { ...input }, z.string());
}

export async function recordingSampleCount(assetId: string): Promise<number> {
  return (await invokeChecked("read_recording_wav_from_asset", { assetId }, z.looseObject({ sampleCount: z.number() }))).sampleCount;
}
