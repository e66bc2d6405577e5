// The write of an export into a folder the user picks (then, null when the
// folder choice was cancelled) or picked before; a failed write rejects with
// its sentence.
import { invokeChecked, z } from "../../../bridge";

const exportResultSchema = z.nullable(
  z.looseObject({ destinationPath: z.string(), writtenFiles: z.array(z.string()) }),
);

export type WrittenProjectExport = NonNullable<z.infer<typeof exportResultSchema>>;

export function writeProjectExport(
  folderName: string,
  files: readonly object[],
  destinationPath?: string,
): Promise<WrittenProjectExport | null> {
  const args = destinationPath === undefined ? { folderName, files } : { folderName, files, destinationPath };
  return invokeChecked("write_project_export", args, exportResultSchema);
}
