/*
 * Answers the uninstall preview command: it gathers the real config folder, data folder and
 * executable path and passes them on.
 */
#include "storage/uninstall_preview_commands.h"

#include <filesystem>
#include <system_error>

#include "storage/app_data_dir.h"
#include "storage/storage_paths.h"
#include "storage/uninstall_preview.h"

namespace tavorin::storage {

Result<Json> get_uninstall_preview(CommandCall& call) {
  TAVORIN_TRY(auto config_dir, resolve_app_config_dir());
  TAVORIN_TRY(auto data_dir, resolve_app_data_dir());
  std::error_code ec;
  // With an error_code, a failed read becomes an ordinary error reply and not an exception.
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("Could not resolve executable path: " + ec.message());
  return build_uninstall_preview({config_dir, data_dir, executable});
}

}  // namespace tavorin::storage
