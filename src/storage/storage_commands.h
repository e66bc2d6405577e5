// The storage commands of the bridge: read the locations and the wizard state,
// try and apply a change of locations, reset to the default locations, record
// wizard progress and the end of the legacy asset migration.
//
// Every call resolves the app config folder and loads storage.json afresh; none
// reads the locations held by the process. Every change holds the storage.json
// lock from load to save, a relocation's copies included, so a concurrent change
// of another field can never undo a relocation that was answered as saved. The
// running process keeps its start-up databases: applying or resetting answers
// `requiresRestart` true, and until the relaunch database writes are refused
// (relocation_guard.h). All run as tasks; file work runs inline in the task.
//
// Errors common to all: "Could not resolve app config directory: " + cause, and
// those of loading and saving storage.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::storage {

inline constexpr const char* kWorkspaceDirRequired = "Custom workspace directory is required.";
inline constexpr const char* kFilesDirRequired = "Custom files database directory is required.";
inline constexpr const char* kStorageSavedMessage =
    "Storage settings saved. Restart Tavorin to apply the new database locations.";
inline constexpr const char* kStorageResetMessage =
    "Workspace storage reset to default. Restart Tavorin to apply the change.";

// The four arguments of preview_storage_change and apply_storage_config.
struct StorageChangeArgs {
  std::string workspace_mode;  // "custom" selects a custom folder; anything else the default
  std::optional<std::string> workspace_directory = std::nullopt;
  std::optional<std::string> files_database_mode = std::nullopt;       // absent: the stored mode stays
  std::optional<std::string> files_database_directory = std::nullopt;  // absent: the stored folder stays
};

// The commands over an explicit app config folder (the handlers pass the real one).
Result<Json> storage_config_response(const std::filesystem::path& app_config_dir);
Result<Json> preview_storage_change_in(const std::filesystem::path& app_config_dir, const StorageChangeArgs& args);
Result<Json> apply_storage_config_in(const std::filesystem::path& app_config_dir, const StorageChangeArgs& args);
Result<Json> reset_storage_to_default_in(const std::filesystem::path& app_config_dir);

// No args. Answers StorageConfigResponse: the locations (link left alone;
// missing folders are created) plus installWizardCompleted,
// installWizardLastCompletedStep and legacyAssetsMigrated. Errors: those of
// resolving the locations.
Result<Json> get_storage_config(CommandCall& call);
// The same operation under a second name.
Result<Json> get_database_connections(CommandCall& call);

// Args: workspaceMode (text), workspaceDirectory, filesDatabaseMode,
// filesDatabaseDirectory (optional texts). Checks the proposed folders (creating
// them and proving the workspace link can be made) without saving or copying.
// Answers StorageChangePreview {valid, warnings, resolvedWorkspaceRoot,
// resolvedFilesDbPath}. Errors: "Custom workspace directory is required.",
// "Custom files database directory is required.", those of checking a folder and
// of resolving the locations.
Result<Json> preview_storage_change(CommandCall& call);

// Args as preview. Checks, copies each database whose folder changes, then saves
// storage.json. Answers StorageChangeResult {requiresRestart true, "Storage
// settings saved. Restart Tavorin to apply the new database locations."}.
// Errors: those of preview and of relocate_databases. A failure saves nothing.
Result<Json> apply_storage_config(CommandCall& call);

// No args. Copies the databases back to the default folder and saves the default
// locations with version 1, keeping the wizard and migration fields. Answers
// StorageChangeResult with "Workspace storage reset to default. Restart Tavorin to
// apply the change.". Errors: those of relocate_databases.
Result<Json> reset_storage_to_default(CommandCall& call);

// Args: completed (bool), lastCompletedStep (text, stored as passed). Answers null.
Result<Json> set_install_wizard_progress(CommandCall& call);

// No args. Saves legacyAssetsMigrated true; answers null.
Result<Json> mark_legacy_assets_migrated(CommandCall& call);

}  // namespace tavorin::storage
