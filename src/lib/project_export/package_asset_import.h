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
#include <vector>

#include "common/command.h"
#include "common/file_descriptor.h"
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

// The regular file `relative` below `folder`, opened without following a link,
// and its size. Errors: the path check's, "Could not read export file " +
// relative + ": " + cause ("not a regular file" for anything else), the size
// limit sentence.
struct OpenPackageFile {
  UniqueFd fd;
  uint64_t size = 0;
};
Result<OpenPackageFile> open_package_file(const std::filesystem::path& folder, std::string_view relative);

// The bytes of that file. Errors: as open_package_file, and the read's.
Result<std::string> read_package_file(const std::filesystem::path& folder, std::string_view relative);

struct PackageFile {
  std::string path;
  // "document" or "recording".
  std::string kind;
  // The document's asset id, or the recording's session id.
  std::string asset_id;
  std::string name;
  std::string mime_type;
};

struct PackageFilesImport {
  std::filesystem::path folder;
  std::string project_id;
  std::vector<PackageFile> files;
};

// Stores the package's files: the documents whole (each linked to its own id)
// in one transaction, their bytes streamed from the package file into the
// database; then each recording as a WAV file, converted as every imported
// recording is. Answers the files URIs in the order of `files`. A failure
// leaves nothing of this call stored. Errors: "Unknown package file kind: " +
// kind and the asset id check's (before anything is stored), the file's, the
// files database writers'.
Result<std::vector<std::string>> import_package_files(const files::FilesDbLocation& location,
                                                      const PackageFilesImport& request);

// Args: folderPath, projectId (text), files (list of {path, kind, assetId,
// name, mimeType}, all text). Refuses a folder the picker did not answer with
// "Export folder was not chosen for import: " + folderPath; else as
// import_package_files, under the storage write permit, answering the list of
// URIs. Runs as a task.
Result<Json> import_project_package_files(CommandCall& call);

}  // namespace tavorin::lib
