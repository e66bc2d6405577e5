// The migration runner and the two migration lists (workspace, files database).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavorin::db_migrations {

struct Migration {
  int64_t version;
  std::string description;
  std::string sql;
};

std::vector<Migration> workspace_migrations();
std::vector<Migration> files_migrations();

// Applies every missing migration of `migrations` to the database at `path`.
Status run_database_migrations(const std::string& path, const std::vector<Migration>& migrations);

}  // namespace tavorin::db_migrations
