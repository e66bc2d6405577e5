// PLACEHOLDER: replaced by the storage-core work.
#include "db_migrations/migration_runner.h"

namespace tavorin::db_migrations {
std::vector<Migration> workspace_migrations() { return {}; }
std::vector<Migration> files_migrations() { return {}; }
Status run_database_migrations(const std::string&, const std::vector<Migration>&) { return ok_status(); }
}  // namespace tavorin::db_migrations
