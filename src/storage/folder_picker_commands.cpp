/*
 * Both commands go through one helper, which turns a failed pick into a prefixed error, a
 * cancelled one into JSON null and a chosen folder into its path.
 */
#include "storage/folder_picker_commands.h"

#include "common/folder_pick.h"

namespace tavorin::storage {
namespace {

Result<Json> pick(CommandCall& call, const char* title) {
  auto chosen = pick_folder_for(call, title);
  if (!chosen) return fail(kPickerFailed + chosen.error());
  if (!*chosen) return Json(nullptr);
  return Json(sanitize_utf8((*chosen)->native()));
}

}  // namespace

Result<Json> pick_workspace_directory(CommandCall& call) { return pick(call, kWorkspacePickerTitle); }

Result<Json> pick_files_database_directory(CommandCall& call) { return pick(call, kFilesDatabasePickerTitle); }

}  // namespace tavorin::storage
