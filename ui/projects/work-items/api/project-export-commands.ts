// The write of an export into a folder the user picks: null when the folder
// choice was cancelled; a failed write rejects with its sentence.
import { invokeChecked, z } from "../../../bridge";

const exportResultSchema = z.nullable(z.looseObject({ destinationPath: z.string(), writtenFiles: z.array(z.string()) }));

export type WrittenProjectExport = NonNullable<z.infer<typeof exportResultSchema>>;

export function writeProjectExport(folderName: string, files: readonly object[]): Promise<WrittenProjectExport | null> {
  return invokeChecked("write_project_export", { folderName, files }, exportResultSchema);
}
