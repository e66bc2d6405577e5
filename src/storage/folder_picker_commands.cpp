#include "storage/folder_picker_commands.h"

#include <exception>
#include <string>

namespace tavorin::storage {
namespace {

Result<Json> pick(CommandCall& call, const char* title) {
  AppHost& host = call.app.host();
  try {
    auto chosen = call.app.blocking().run_and_wait([&host, title] { return host.pick_folder(title); });
    if (!chosen) return Json(nullptr);
    return Json(sanitize_utf8(chosen->native()));
  } catch (const std::exception& e) {
    return fail(kPickerFailed + std::string(e.what()));
  } catch (...) {
    return fail(kPickerFailed + std::string("unknown failure"));
  }
}

}  // namespace

Result<Json> pick_workspace_directory(CommandCall& call) { return pick(call, kWorkspacePickerTitle); }

Result<Json> pick_files_database_directory(CommandCall& call) { return pick(call, kFilesDatabasePickerTitle); }

}  // namespace tavorin::storage
