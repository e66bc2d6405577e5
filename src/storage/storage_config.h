// storage.json: where the workspace and the files database live, how far the
// first-run wizard has come, and whether legacy assets were moved.
//
// Reading never creates the file; a missing file (or a broken link) reads as the
// defaults. Writing replaces the whole file atomically (temporary file in the same
// folder, fsync, rename), so a crash mid-write leaves the previous content and the
// program can still start. Only a regular file (or a link to one) is read. Every change goes through
// `update_storage_config`, which holds one lock from load to save, in this process and across processes, so two
// commands changing different fields never undo each other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace tavorin::storage {

enum class WorkspaceMode { kDefault, kCustom };
enum class FilesDatabaseMode { kSameAsWorkspace, kCustom };

const char* to_string(WorkspaceMode mode);      // "default" | "custom"
const char* to_string(FilesDatabaseMode mode);  // "same-as-workspace" | "custom"

inline constexpr const char* kStorageConfigFileName = "storage.json";
// Beside storage.json: the file every process locks from load to save.
inline constexpr const char* kStorageConfigLockFileName = ".storage.json.lock";

// The default of `lastCompletedStep`.
std::string default_wizard_step();

struct WorkspaceConfig {
  WorkspaceMode mode = WorkspaceMode::kDefault;
  std::optional<std::string> custom_directory;
  bool operator==(const WorkspaceConfig&) const = default;
};

struct FilesDatabaseConfig {
  FilesDatabaseMode mode = FilesDatabaseMode::kSameAsWorkspace;
  std::optional<std::string> custom_directory;
  bool operator==(const FilesDatabaseConfig&) const = default;
};

struct InstallWizardState {
  bool completed = false;
  std::string last_completed_step = default_wizard_step();
  bool operator==(const InstallWizardState&) const = default;
};

struct StorageConfig {
  uint32_t version = 1;
  WorkspaceConfig workspace;
  FilesDatabaseConfig files_database;
  InstallWizardState install_wizard;
  bool legacy_assets_migrated = false;
  bool operator==(const StorageConfig&) const = default;
};

// The config in `text`, or "Could not parse storage config: " + a description
// with line and column. Unknown keys are skipped; a listed key given twice, a
// wrong type, an unknown mode or a version outside 0..4294967295 is an error.
Result<StorageConfig> parse_storage_config(std::string_view text);

// Two-space pretty print in the fixed key order, every key written, raw UTF-8,
// no trailing line break.
std::string serialize_storage_config(const StorageConfig& config);

// Errors: "Could not read storage config: " + cause, and the parse errors above.
Result<StorageConfig> load_storage_config(const std::filesystem::path& app_config_dir);

// Errors: "Could not create app config directory: ", "Could not serialize storage
// config: ", "Could not write storage config: " (each + cause). Callers that
// change a loaded record use update_storage_config instead.
Status save_storage_config(const std::filesystem::path& app_config_dir, const StorageConfig& config);

// Load, change, save under the storage.json lock (in this process and, through
// an advisory file lock, across processes); answers the saved record. A failing
// `change` saves nothing and answers its error. Extra errors: "Could not lock
// storage config: " + cause.
Result<StorageConfig> update_storage_config(const std::filesystem::path& app_config_dir,
                                            const std::function<Status(StorageConfig&)>& change);

// Runs `work` under the same lock (clearing leftovers no writer may race with).
Status with_storage_config_lock(const std::filesystem::path& app_config_dir, const std::function<Status()>& work);

}  // namespace tavorin::storage
