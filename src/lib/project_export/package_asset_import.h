// Storing a data package's byte files (documents and recordings) straight from
// the package folder into the files database, so their bytes never cross the
// page.
//
// Only folders the user chose in the import picker may be read from: the page
// names the folder and the file, and both are checked here. The file path is
// relative and checked as every export path is; each folder below the chosen
// one is opened without following a link, and the file must be a regular file
// reached without a link.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"
#include "files/files_database.h"

namespace tavorin::lib {

inline constexpr const char* kImportFolderNotChosen = "Export folder was not chosen for import: ";
inline constexpr const char* kNotARegularFile = "not a regular file";
inline constexpr const char* kUnknownPackageFileKind = "Unknown package file kind: ";

// Marks `folder` (as the import picker answered it) as chosen for this run of
// the process; is_chosen_import_folder compares lexically normal forms.
void remember_chosen_import_folder(const std::filesystem::path& folder);
bool is_chosen_import_folder(const std::filesystem::path& folder);

// The bytes of the regular file `relative` below `folder`, reached without
// following a link. Errors: the path check's, "Could not read export file " +
// relative + ": " + cause ("not a regular file" for anything else), the size
// limit sentence.
Result<std::string> read_package_file(const std::filesystem::path& folder, std::string_view relative);

struct PackageFileImport {
  std::filesystem::path folder;
  std::string path;
  // "document" or "recording".
  std::string kind;
  // The document's asset id, or the recording's session id.
  std::string asset_id;
  std::string project_id;
  std::string name;
  std::string mime_type;
};

// Stores the package file as a document asset (its whole bytes, linked to its
// own id) or as a recording (a WAV file, converted as every imported recording
// is); answers the files URI. Errors: "Unknown package file kind: " + kind, the
// reader's, the files database writers'.
Result<std::string> import_package_file(const files::FilesDbLocation& location, const PackageFileImport& request);

// Args: folderPath, path, kind, assetId, projectId, name, mimeType (text).
// Refuses a folder the picker did not answer with "Export folder was not chosen
// for import: " + folderPath; else as import_package_file, under the storage
// write permit. Runs as a task.
Result<Json> import_project_package_file(CommandCall& call);

}  // namespace tavorin::lib
