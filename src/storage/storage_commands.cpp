/*
 * Turns the page's storage requests into reads and changes of storage.json. Handlers parse any
 * arguments and find the config folder, then call a function that takes that folder or edit the
 * stored config in place. Preview and apply build the same proposal and run the same checks. Apply
 * and reset share one routine that resolves the current locations, copies the databases and saves,
 * all within a single update. A step that fails returns its error at once, so the later steps do
 * not run.
 */
#include "storage/storage_commands.h"

#include <vector>

#include "storage/database_relocation.h"
#include "storage/relocation_guard.h"
#include "storage/storage_config.h"
#include "storage/storage_paths.h"

namespace tavorin::storage {
namespace {

namespace fs = std::filesystem;

Result<StorageChangeArgs> parse_storage_change_args(const CommandCall& call) {
  Args args(call);
  StorageChangeArgs out;
  TAVORIN_TRY(out.workspace_mode, args.required_string("workspaceMode"));
  TAVORIN_TRY(out.workspace_directory, args.optional_string("workspaceDirectory"));
  TAVORIN_TRY(out.files_database_mode, args.optional_string("filesDatabaseMode"));
  TAVORIN_TRY(out.files_database_directory, args.optional_string("filesDatabaseDirectory"));
  return out;
}

// Starts from the stored config, so the version, wizard and migration fields pass through. Absent
// arguments are treated in two ways: a missing workspace folder clears the stored one, while a
// missing files mode or folder keeps it. Sending just "custom" therefore ends in
// kWorkspaceDirRequired, even when a custom workspace folder is stored.
StorageConfig proposed_config(const StorageConfig& loaded, const StorageChangeArgs& args) {
  StorageConfig proposed = loaded;
  proposed.workspace.mode = args.workspace_mode == "custom" ? WorkspaceMode::kCustom : WorkspaceMode::kDefault;
  // A change to the default folder forgets the stored custom one.
  proposed.workspace.custom_directory = args.workspace_directory;
  if (args.files_database_mode)
    proposed.files_database.mode =
        *args.files_database_mode == "custom" ? FilesDatabaseMode::kCustom : FilesDatabaseMode::kSameAsWorkspace;
  if (args.files_database_directory) proposed.files_database.custom_directory = args.files_database_directory;
  return proposed;
}

// The custom folders of a proposed configuration, workspace first; answers the
// cloud-sync warnings.
Result<std::vector<std::string>> check_proposed(const StorageConfig& proposed) {
  std::vector<std::string> warnings;
  auto check = [&](const std::optional<std::string>& dir, const char* required) -> Status {
    if (!dir) return fail(required);
    TAVORIN_TRY(auto found, validate_storage_directory(*dir));
    warnings.insert(warnings.end(), found.begin(), found.end());
    return ok_status();
  };
  // A folder is checked only while its mode is custom, so a files folder left over under
  // same-as-workspace cannot block a change. The first failure wins, workspace before files.
  if (proposed.workspace.mode == WorkspaceMode::kCustom)
    TAVORIN_CHECK(check(proposed.workspace.custom_directory, kWorkspaceDirRequired));
  if (proposed.files_database.mode == FilesDatabaseMode::kCustom)
    TAVORIN_CHECK(check(proposed.files_database.custom_directory, kFilesDirRequired));
  return warnings;
}

// Load, propose, copy, save: one change under the storage.json lock. The write
// gate closed by the copy stays closed only once the save has succeeded.
template <typename Propose>
Result<Json> change_locations(const fs::path& dir, Propose propose, const char* message) {
  // Declared outside the callback because the save comes after the callback returns, and writes
  // must stay refused until that save is done.
  std::unique_ptr<RelocationFreeze> freeze;
  auto saved = update_storage_config(dir, [&](StorageConfig& config) -> Status {
    // The source locations come from the config just loaded under the lock, not from an earlier
    // read that another change could have overtaken.
    TAVORIN_TRY(auto current, resolve_storage_paths(dir, config, LinkHandling::kLeave));
    TAVORIN_TRY(StorageConfig proposed, propose(config));
    TAVORIN_TRY(auto relocation, relocate_databases(current, proposed, dir));
    freeze = std::move(relocation.freeze);
    config = std::move(proposed);
    return ok_status();
  });
  // Returning here destroys the freeze uncommitted, which opens the write gate again; storage.json
  // still names the old locations.
  if (!saved) return saved.take_error();
  // The freeze can be null, and then there is no gate to keep closed.
  if (freeze) freeze->commit();
  return Json{{"requiresRestart", true}, {"message", message}};
}

Result<fs::path> config_dir() { return resolve_app_config_dir(); }

}  // namespace

Result<Json> storage_config_response(const fs::path& dir) {
  TAVORIN_TRY(auto config, load_storage_config(dir));
  TAVORIN_TRY(auto paths, resolve_storage_paths(dir, config, LinkHandling::kLeave));
  Json response = to_json(paths);
  response["installWizardCompleted"] = config.install_wizard.completed;
  response["installWizardLastCompletedStep"] = config.install_wizard.last_completed_step;
  response["legacyAssetsMigrated"] = config.legacy_assets_migrated;
  return response;
}

Result<Json> preview_storage_change_in(const fs::path& dir, const StorageChangeArgs& args) {
  TAVORIN_TRY(auto loaded, load_storage_config(dir));
  StorageConfig proposed = proposed_config(loaded, args);
  TAVORIN_TRY(auto warnings, check_proposed(proposed));
  // kProve goes further than the kLeave of plain reads: it tests that the workspace link can be
  // made, without altering the live one.
  TAVORIN_TRY(auto next, resolve_storage_paths(dir, proposed, LinkHandling::kProve));
  return Json{{"valid", true},
              {"warnings", warnings},
              {"resolvedWorkspaceRoot", next.workspace_root},
              {"resolvedFilesDbPath", next.files_db_path}};
}

Result<Json> apply_storage_config_in(const fs::path& dir, const StorageChangeArgs& args) {
  auto propose = [&](const StorageConfig& loaded) -> Result<StorageConfig> {
    StorageConfig proposed = proposed_config(loaded, args);
    // Only errors count here; the warnings are dropped, so a cloud-sync folder can still be
    // applied.
    TAVORIN_CHECK(check_proposed(proposed));
    return proposed;
  };
  return change_locations(dir, propose, kStorageSavedMessage);
}

Result<Json> reset_storage_to_default_in(const fs::path& dir) {
  auto propose = [](const StorageConfig& loaded) -> Result<StorageConfig> {
    // Begins from the defaults, so the version returns to 1 and both custom folders are forgotten.
    // A new field that has to survive a reset must be carried over here as well.
    StorageConfig proposed;
    proposed.install_wizard = loaded.install_wizard;
    proposed.legacy_assets_migrated = loaded.legacy_assets_migrated;
    return proposed;
  };
  return change_locations(dir, propose, kStorageResetMessage);
}

Result<Json> get_storage_config(CommandCall& call) {
  TAVORIN_TRY(auto dir, config_dir());
  return storage_config_response(dir);
}

Result<Json> get_database_connections(CommandCall& call) { return get_storage_config(call); }

Result<Json> preview_storage_change(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_storage_change_args(call));
  TAVORIN_TRY(auto dir, config_dir());
  return preview_storage_change_in(dir, args);
}

Result<Json> apply_storage_config(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_storage_change_args(call));
  TAVORIN_TRY(auto dir, config_dir());
  return apply_storage_config_in(dir, args);
}

Result<Json> reset_storage_to_default(CommandCall& call) {
  TAVORIN_TRY(auto dir, config_dir());
  return reset_storage_to_default_in(dir);
}

// Arguments are parsed before the folder is resolved, so a bad one is reported first and
// storage.json stays untouched. The wizard state is replaced as a whole.
Result<Json> set_install_wizard_progress(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(bool completed, args.required_bool("completed"));
  TAVORIN_TRY(auto step, args.required_string("lastCompletedStep"));
  TAVORIN_TRY(auto dir, config_dir());
  TAVORIN_CHECK(update_storage_config(dir, [&](StorageConfig& config) {
    config.install_wizard = {completed, step};
    return ok_status();
  }));
  return Json(nullptr);
}

// Sets the flag whatever it was before, so a repeated call succeeds too.
Result<Json> mark_legacy_assets_migrated(CommandCall& call) {
  TAVORIN_TRY(auto dir, config_dir());
  TAVORIN_CHECK(update_storage_config(dir, [](StorageConfig& config) {
    config.legacy_assets_migrated = true;
    return ok_status();
  }));
  return Json(nullptr);
}

}  // namespace tavorin::storage
