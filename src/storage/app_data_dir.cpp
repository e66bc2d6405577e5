/*
 * Asks app_folder for the data folder and passes on its path, or its error behind a fixed prefix.
 */
#include "storage/app_data_dir.h"

#include <string>

#include "common/app_folders.h"

namespace tavorin::storage {

Result<std::filesystem::path> resolve_app_data_dir() {
  auto folder = app_folder(XdgFolder::kData);
  if (!folder) return fail("Could not resolve app data directory: " + folder.error());
  return std::move(folder).value();
}

}  // namespace tavorin::storage
