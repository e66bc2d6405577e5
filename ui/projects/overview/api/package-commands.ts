// The native side of a project package: the folder the user picks to export
// into, the folder the user picks to import from (its text files read, its
// byte files listed), the copy of its byte files from that folder into the
// files database, and the check of a recording.
import { invokeChecked, z } from "../../../bridge";
import type { ImportFolder } from "../services/package-read";

const packageFileSchema = z.union([
  z.looseObject({ path: z.string(), encoding: z.literal("file"), size: z.number() }),
  z.looseObject({ path: z.string(), encoding: z.enum(["utf8", "base64"]), content: z.string() }),
]);
const pickedFolderSchema = z.nullable(
  z.looseObject({
    folderPath: z.string(),
    files: z.array(packageFileSchema),
    skippedEntries: z.optional(z.array(z.string())),
  }),
);

export type PickedImportFolder = ImportFolder & { skippedEntries?: string[] };

// Null when the user cancelled the folder choice.
export function readProjectExportFolder(): Promise<PickedImportFolder | null> {
  return invokeChecked("read_project_export_folder", undefined, pickedFolderSchema);
}

// Null when the user cancelled; else the folder an export may then be written into.
export function pickProjectExportDestination(): Promise<string | null> {
  return invokeChecked("pick_project_export_destination", undefined, z.nullable(z.string()));
}

export interface PackageFilesImport {
  folderPath: string;
  projectId: string;
  files: { path: string; kind: "document" | "recording"; assetId: string; name: string; mimeType: string }[];
}

// The stored assets' files URIs, in the order of the files. A failure leaves
// none of them stored.
export function importProjectPackageFiles(input: PackageFilesImport): Promise<string[]> {
  return invokeChecked("import_project_package_files", { ...input }, z.array(z.string()));
}

export async function recordingSampleCount(assetId: string): Promise<number> {
  return (await invokeChecked("read_recording_wav_from_asset", { assetId }, z.looseObject({ sampleCount: z.number() })))
    .sampleCount;
}
