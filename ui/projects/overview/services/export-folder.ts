// The records of the export folder commands: the files an export hands to
// `write_project_export` (text as is, bytes as standard base64, stored bytes by
// their asset id, copied by the native core) and its answer, and the byte files
// a read package answers by path and size, stored by the native core on import.
export interface ProjectExportFile {
  path: string;
  content: string;
  encoding: "utf8" | "base64" | "document-asset" | "recording-asset";
}

export interface PackageByteFile {
  path: string;
  encoding: "file";
  size: number;
}

export type PackageFile = ProjectExportFile | PackageByteFile;

export interface ProjectExportResult {
  destinationPath: string;
  writtenFiles: string[];
}
