// The records of the export folder commands: the files an export hands to
// `write_project_export` (text as is, bytes as standard base64) and its answer.
export interface ProjectExportFile {
  path: string;
  content: string;
  encoding: "utf8" | "base64";
}

export interface ProjectExportResult {
  destinationPath: string;
  writtenFiles: string[];
}
