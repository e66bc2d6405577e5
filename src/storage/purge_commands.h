// The deleting end of the uninstall wizard: purge the data at the default
// location, reveal a path in the file manager, launch the uninstaller.
//
// The purge never reaches outside the default workspace folder D (the app config
// folder C joined with "workspace"): D is opened as a real child of C without
// following a link (a symlinked D is refused), and every name inside it is
// examined with lstat and removed with unlink, only when it is a regular file or
// a link. Nothing is removed recursively: "active-workspace" goes only when it is
// a link (never a real folder, which may be a live workspace), and D itself only
// through rmdir, which keeps a folder that still holds anything.
#pragma once

#include <filesystem>
#include <string>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kPurgeMessage = "Selected Tavorin data was removed from the default location.";
inline constexpr const char* kRefusingOutsideDefault =
    "Refusing to delete data outside the default workspace directory: ";
inline constexpr const char* kRefusingBundleOutsideDefault =
    "Refusing to delete database bundle outside the default workspace directory: ";
inline constexpr const char* kUninstallerNotFound = "Could not find a Tavorin uninstaller on this system.";

struct PurgeRequest {
  bool workspace_db = false;
  bool files_db = false;
  bool app_config = false;
};

struct PurgeResult {
  bool deleted_workspace_db = false;
  bool deleted_files_db = false;
  bool deleted_app_config = false;
};
Json to_json(const PurgeResult& result);

// Deletes what `request` names at the default location of `app_config_dir`.
// storage.json is read first; its errors are answered and nothing is deleted.
// Errors: "Refusing to delete data outside the default workspace directory: " +
// D, "Could not delete " + path + ": " + cause (deletions before it stay done).
Result<PurgeResult> purge_default_storage(const std::filesystem::path& app_config_dir, const PurgeRequest& request);

// Removes `name` and its "-wal" and "-shm" companions from `folder`, which must
// be the real default workspace folder of `app_config_dir`; answers whether any
// was removed. Errors: "Refusing to delete database bundle outside the default
// workspace directory: " + folder, "Could not delete " + path + ": " + cause.
Result<bool> delete_database_bundle(const std::filesystem::path& app_config_dir, const std::filesystem::path& folder,
                                    const std::string& name);

// Args: deleteWorkspaceDb, deleteFilesDb, deleteAppConfig (booleans). Answers
// PurgeResult {deletedWorkspaceDb, deletedFilesDb, deletedAppConfig, message}.
// Errors: those of purge_default_storage and "Could not resolve app config
// directory: " + cause. Runs inline in its task.
Result<Json> purge_default_storage_data_command(CommandCall& call);

// Args: path. Shows the file or folder in the file manager; answers null.
// Errors: "Path does not exist: " + path, "Could not reveal path in Explorer: " +
// cause (path_reveal.h).
Result<Json> reveal_storage_path_command(CommandCall& call);

// No args. Linux registers no uninstaller, so nothing is started: answers
// "Could not find a Tavorin uninstaller on this system.".
Result<Json> launch_app_uninstaller_command(CommandCall& call);

}  // namespace tavorin::storage
