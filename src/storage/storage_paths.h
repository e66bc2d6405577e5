// The storage locations: the workspace folder, both database files and their
// connection strings, resolved from the app config folder and storage.json.
//
// The locations resolved at start-up are held process-wide and never replaced
// during the run; every database connection takes a copy, so a relocation takes
// effect after a relaunch.
#pragma once

#include <cstdint>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace tavorin::storage {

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

// Start-up resolution: fills the process-wide holder.
Result<StoragePaths> bootstrap_storage_paths();
// Setup-hook resolution; answers the same locations as the holder.
Result<StoragePaths> refresh_storage_paths();
// A copy of the held locations.
Result<StoragePaths> current_storage_paths();

}  // namespace tavorin::storage
