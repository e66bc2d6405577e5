// Workspace migration 4: the execution columns of tasks. Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

const char* const kWorkspace0004ActionsExecution = R"SQL(ALTER TABLE tasks ADD COLUMN owner TEXT NOT NULL DEFAULT '';
ALTER TABLE tasks ADD COLUMN parent_id TEXT REFERENCES tasks(id) ON DELETE SET NULL;
ALTER TABLE tasks ADD COLUMN impact_score INTEGER;
)SQL";

}  // namespace tavorin::db_migrations::sql
