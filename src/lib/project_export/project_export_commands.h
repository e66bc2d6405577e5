// The export folder commands: write a list of files into a new, uniquely named
// folder inside a folder the user picks, and read every file of a picked export
// folder back. The files' meaning belongs to the front end; here only names,
// paths and bytes are checked.
//
// Safety rules, since export folders travel between people and machines:
// - file paths are relative, split at "/" and "\" alike, and may hold no "..",
//   root, drive-like first part or NUL;
// - the export folder is created with an exclusive mkdir (a name taken meanwhile
//   moves on to the next candidate), and nothing below it follows a link;
// - reading classifies entries without following links and skips links of every
//   kind, and caps the total size read.
// Both commands run as tasks; the folder picker runs on the blocking pool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kExportDestinationTitle = "Choose Export Destination";
inline constexpr const char* kImportFolderTitle = "Choose Export Folder to Import";
inline constexpr const char* kDefaultExportFolderName = "tavorin-export";
inline constexpr const char* kDestinationPickerFailed = "Could not open export destination picker: ";
inline constexpr const char* kImportPickerFailed = "Could not open import folder picker: ";

inline constexpr const char* kPathNotRelative = "Export file path is not relative: ";
inline constexpr const char* kPathEmpty = "Export file path cannot be empty.";
inline constexpr const char* kCreateExportFolderFailed = "Could not create export folder: ";
inline constexpr const char* kCreateExportDirectoryFailed = "Could not create export directory: ";
inline constexpr const char* kDecodeExportFile = "Could not decode export file ";
inline constexpr const char* kUnsupportedEncoding = "Unsupported export file encoding: ";
inline constexpr const char* kWriteExportFile = "Could not write export file ";
inline constexpr const char* kNotAnExport =
    "Selected folder is not a valid Tavorin export. Choose a folder containing manifest.json.";
inline constexpr const char* kReadExportFolderFailed = "Could not read export folder: ";
inline constexpr const char* kReadExportEntryFailed = "Could not read export entry: ";
inline constexpr const char* kReadExportFile = "Could not read export file ";
// Everything read is answered in one reply, so an import stops at this size.
inline constexpr uint64_t kMaxImportBytes = uint64_t{1} << 30;
inline constexpr const char* kImportTooLarge = "Export folder is larger than the import limit of 1024 MiB.";

struct ProjectExportFile {
  std::string path;
  std::string content;
  std::string encoding;
};

// ASCII letters, digits, space, "-", "." and "_" kept, every other character
// (each non-ASCII one included) becomes "-"; runs of spaces become one "-"; "-",
// "." and " " trimmed from both ends; the first 96 characters; "tavorin-export"
// when nothing is left.
std::string sanitize_export_folder_name(std::string_view name);

// The kept components ("." skipped) joined with "/". Errors: "Export file path is
// not relative: " + path as given; "Export file path cannot be empty.".
Result<std::string> normalize_export_relative_path(std::string_view path);

// Creates parent/name, else parent/name-2 ... parent/name-999, else
// parent/name-<random UUID>, each with an exclusive mkdir, after creating the
// missing folders of `parent`. Error: "Could not create export folder: " + cause.
Result<std::filesystem::path> create_unique_export_folder(const std::filesystem::path& parent, const std::string& name);

// Writes `files` into a new export folder inside `parent`; answers
// ProjectExportResult {destinationPath, writtenFiles}. Errors: the folder's, the
// path check's, "Could not create export directory: " + cause, "Could not decode
// export file " + path + ": " + cause, "Unsupported export file encoding: " +
// encoding, "Could not write export file " + path + ": " + cause. Files written
// before a failure stay.
Result<Json> write_export_files(const std::filesystem::path& parent, const std::string& folder_name,
                                const std::vector<ProjectExportFile>& files);

// Reads every regular file below `folder`; answers ProjectImportFolder
// {folderPath, files, skippedEntries} (the relative paths of the links and
// special files left out, in walk order). Errors: the not-an-export sentence, "Could not read export
// folder: ", "Could not read export entry: " + cause, the path check's, "Could
// not read export file " + full path + ": " + cause, "Could not decode export
// file " + full path + ": " + cause, the size limit sentence.
Result<Json> read_export_files(const std::filesystem::path& folder);

// Args: folderName (text), files (list of {path, content, encoding}). Shows the
// destination picker; null when cancelled, else as write_export_files. A picker
// that fails or a choice without a local path: "Could not open export
// destination picker: " + why.
Result<Json> write_project_export(CommandCall& call);

// No args. Shows the import picker; null when cancelled, else as
// read_export_files. A picker that fails or a choice without a local path:
// "Could not open import folder picker: " + why.
Result<Json> read_project_export_folder(CommandCall& call);

}  // namespace tavorin::lib
