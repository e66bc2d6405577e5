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
//
// Stored bytes never travel through the page: an export names a document or a
// recording by its asset id and the bytes are copied from the files database
// here, and reading a package answers its byte files by path and size only (the
// import stores them with package_asset_import.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_reply.h"
#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kExportDestinationTitle = "Choose Export Destination";
inline constexpr const char* kImportFolderTitle = "Choose Export Folder to Import";
inline constexpr const char* kDefaultExportFolderName = "tavorin-export";
inline constexpr const char* kDestinationPickerFailed = "Could not open export destination picker: ";
inline constexpr const char* kImportPickerFailed = "Could not open import folder picker: ";

inline constexpr const char* kDestinationNotChosen = "Export destination was not chosen: ";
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
inline constexpr const char* kReadExportAsset = "Could not read stored bytes for export file ";
// The encodings whose content is an asset id, not the file's bytes.
inline constexpr const char* kDocumentAssetEncoding = "document-asset";
inline constexpr const char* kRecordingAssetEncoding = "recording-asset";
// The encoding of a read package file answered by path and size alone.
inline constexpr const char* kPackageFileEncoding = "file";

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

// Produces the bytes of an export file of an asset encoding (its content the
// asset id) into the sink, piece by piece.
using ExportAssetReader = std::function<Status(const ProjectExportFile&, ByteSink&)>;

// The reader over the process-wide files database: a document asset's stored
// blob, a recording asset as a 16000 Hz WAV file. Errors: the storage paths',
// the asset id check's, "Could not read stored bytes for export file " + path +
// ": " + the files database's cause.
ExportAssetReader files_database_asset_reader();

// Writes `files` into a new export folder inside `parent`; answers
// ProjectExportResult {destinationPath, writtenFiles}. Files of the asset
// encodings take their bytes from `read_asset` (without one they are of an
// unsupported encoding). Errors: the folder's, the path check's, "Could not
// create export directory: " + cause, "Could not decode export file " + path +
// ": " + cause, "Unsupported export file encoding: " + encoding, the asset
// reader's, "Could not write export file " + path + ": " + cause. Files written
// before a failure stay.
Result<Json> write_export_files(const std::filesystem::path& parent, const std::string& folder_name,
                                const std::vector<ProjectExportFile>& files, const ExportAssetReader& read_asset = {});

// True for the package files whose bytes an import stores rather than reads:
// everything below knowledge/files/ and knowledge/recordings/.
bool is_package_byte_file(std::string_view checked_path);

// Reads every regular file below `folder`; answers ProjectImportFolder
// {folderPath, files, skippedEntries} (the relative paths of the links and
// special files left out, in walk order). A byte file (is_package_byte_file) is
// answered as {path, encoding "file", size} and not read; the size limit counts
// the files read. Errors: the not-an-export sentence, "Could not read export
// folder: ", "Could not read export entry: " + cause, the path check's, "Could
// not read export file " + full path + ": " + cause, "Could not decode export
// file " + full path + ": " + cause, the size limit sentence.
Result<Json> read_export_files(const std::filesystem::path& folder);

// No args. Shows the destination picker; null when cancelled, else the chosen
// folder's path, which becomes one an export may be written into for this run
// of the process (so the page can gather the export while the user chooses).
// A picker that fails or a choice without a local path: "Could not open export
// destination picker: " + why.
Result<Json> pick_project_export_destination(CommandCall& call);

// Args: folderName (text), files (list of {path, content, encoding}; the asset
// encodings read through files_database_asset_reader), destinationPath
// (optional text). With a destination, writes there when the destination
// picker answered it ("Export destination was not chosen: " + path
// otherwise); without one, shows the destination picker first: null when
// cancelled. Else as write_export_files. A picker that fails or a choice
// without a local path: "Could not open export destination picker: " + why.
Result<Json> write_project_export(CommandCall& call);

// No args. Shows the import picker; null when cancelled, else as
// read_export_files, and the folder becomes one an import may store byte files
// from (package_asset_import.h). A picker that fails or a choice without a local path:
// "Could not open import folder picker: " + why.
Result<Json> read_project_export_folder(CommandCall& call);

}  // namespace tavorin::lib
