// The storage locations: the workspace folder, both database files and their
// connection strings, resolved from the app config folder and storage.json.
//
// The locations resolved at start-up are held process-wide and never replaced
// during the run; every database connection takes a copy, so a relocation takes
// effect after a relaunch. Both start-up resolutions use the same app config
// folder function, so the paths the migrations run on are the paths commands open.
//
// A workspace folder outside the app config folder is reached through the
// symlink "active-workspace" inside it, so the workspace database always has a
// path under the app config folder. Only the start-up resolutions change it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_folders.h"
#include "common/json.h"
#include "common/result.h"
#include "storage/storage_config.h"

namespace tavorin::storage {

inline constexpr const char* kBundleIdentifier = kAppIdentifier;
inline constexpr const char* kDefaultWorkspaceFolder = "workspace";
inline constexpr const char* kActiveWorkspaceLink = "active-workspace";
inline constexpr const char* kWorkspaceDbFileName = "tavorin.db";
inline constexpr const char* kFilesDbFileName = "tavorin_files.db";
inline constexpr const char* kWriteTestPrefix = ".tavorin-write-test";

inline constexpr const char* kPathEscapesRoot = "Path escapes root.";
inline constexpr const char* kWorkspaceDirNotConfigured = "Custom workspace directory is not configured.";
inline constexpr const char* kFilesDirNotConfigured = "Custom files database directory is not configured.";
// Followed by the stored text.
inline constexpr const char* kWorkspaceDirNotAbsolute = "Custom workspace directory must be an absolute path: ";
inline constexpr const char* kFilesDirNotAbsolute = "Custom files database directory must be an absolute path: ";
inline constexpr const char* kPathsNotInitialized = "Storage paths are not initialized.";
// Kept for callers that pass sentences on; a std::mutex is never left poisoned,
// so the holder itself never answers it.
inline constexpr const char* kPathsLockPoisoned = "Storage paths lock poisoned.";
inline constexpr const char* kDirectoryNotAbsolute = "Directory must be an absolute path.";
inline constexpr const char* kDirectoryNotAllowed = "That directory is not allowed for workspace storage.";
inline constexpr const char* kNotADirectory = "The selected path is not a directory.";

struct DatabaseFileInfo {
  std::string filename;
  std::string absolute_path;
  uint64_t byte_size = 0;
};

struct StoragePaths {
  std::string workspace_root;
  std::string workspace_db_path;
  std::string files_db_path;
  std::string workspace_db_connection;
  std::string files_db_connection;
  std::string workspace_mode;
  std::string files_database_mode;
  DatabaseFileInfo workspace_db;
  DatabaseFileInfo files_db;
};

Json to_json(const DatabaseFileInfo& info);
Json to_json(const StoragePaths& paths);

// What a resolution may do to the "active-workspace" link: replace it (start-up
// only), prove that a link to the folder can be made without touching it (a
// proposed configuration), or leave it alone (everything else).
enum class LinkHandling { kReplace, kProve, kLeave };

// $XDG_CONFIG_HOME (when absolute), else ~/.config, joined with the bundle id.
std::filesystem::path app_config_dir();
// The same folder for callers that take a Result
// ("Could not resolve app config directory: " + cause).
Result<std::filesystem::path> resolve_app_config_dir();

// Creates the folders (and the link per `links`) and answers the locations.
// Errors, in the order of the steps: "Could not create app config directory: ",
// "Custom workspace directory is not configured.", "Path escapes root.",
// "Custom workspace directory must be an absolute path: " + the stored text (and
// the same for the files database directory),
// "Could not create workspace directory: ", "Could not create custom workspace
// directory: ", "Could not link custom workspace directory: ", "Custom files
// database directory is not configured.", "Could not create files database
// directory: " (each "...: " + the system's text).
Result<StoragePaths> resolve_storage_paths(const std::filesystem::path& app_config_dir, const StorageConfig& config,
                                           LinkHandling links);

// Lexical: drops "." and empty components, applies ".."; "Path escapes root."
// when ".." has nothing left to remove.
Result<std::string> normalize_storage_path(std::string_view path);

// "sqlite:" + the path.
std::string sqlite_connection_url(std::string_view path);

// Size follows links; 0 when nothing can be examined.
DatabaseFileInfo database_file_info(const std::filesystem::path& db_path, const std::string& filename);
// The file plus its "-wal" and "-shm" companions.
DatabaseFileInfo database_bundle_info(const std::filesystem::path& folder, const std::string& filename);

// Checks a folder the user chose and creates it; answers the cloud-sync warnings.
// Errors: "Directory must be an absolute path.", "Path escapes root.", "That
// directory is not allowed for workspace storage.", "The selected path is not a
// directory.", "Could not create directory: " + cause, "Directory is not
// writable: " + cause. The system folders are refused by the text and by the
// real path of the nearest existing folder, so a link cannot lead into one. The
// write test uses a fresh uniquely named file and never follows a link.
Result<std::vector<std::string>> validate_storage_directory(std::string_view path);

// Start-up resolution (link handling replace): fills the process-wide holder
// and removes the temporaries a killed save or relocation left behind.
Result<StoragePaths> bootstrap_storage_paths();
// Setup-hook resolution; the holder keeps the value bootstrap put there.
Result<StoragePaths> refresh_storage_paths();
// A copy of the held locations, or "Storage paths are not initialized.".
Result<StoragePaths> current_storage_paths();
// The held locations themselves, without a copy, for callers on every command's
// path; the same error.
Result<std::shared_ptr<const StoragePaths>> held_storage_paths();

namespace testing_hooks {
// Replaces (or, with nullopt, empties) the holder. Tests only: the program fills
// it once at start-up and never again.
void replace_held_storage_paths(std::optional<StoragePaths> paths);
}  // namespace testing_hooks

}  // namespace tavorin::storage
