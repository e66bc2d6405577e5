// The migration runner and the two migration lists (workspace, files database).
//
// A database file is brought up to the newest migration of its list: missing
// migrations run in list order, each in its own transaction together with its
// row in `_schema_migrations`. A database whose recorded history does not match
// the list (a half-applied, unknown or modified migration) is refused, so a
// program never runs against a schema it does not know.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavorin::db_migrations {

enum class MigrationKind { kUp, kDown };

struct Migration {
  int64_t version;
  std::string description;
  std::string sql;
  MigrationKind kind = MigrationKind::kUp;
};

// A migration ready to run: its checksum is the SHA-384 digest (48 bytes) of the
// SQL text's exact bytes.
struct ResolvedMigration {
  int64_t version;
  std::string description;
  std::string sql;
  std::string checksum;
};

inline constexpr const char* kMigrationsTable = "_schema_migrations";

// Built afresh on every call.
std::vector<Migration> workspace_migrations();
std::vector<Migration> files_migrations();

// The up migrations of `migrations`, in list order, with their checksums.
// Error: "while resolving migrations: " + cause.
Result<std::vector<ResolvedMigration>> resolve_migrations(const std::vector<Migration>& migrations);

// SHA-384 of `text`, 48 raw bytes.
std::string sha384(const std::string& text);

// Applies every missing migration of `migrations` to the database at `path`,
// creating the folder and the file when missing. Blocks until done. Errors:
//   "Could not create database directory: " + cause
//   "Could not connect to database for migrations at " + path + ": " + cause
//   "Could not prepare database migrations: " + cause
//   "Could not run database migrations: " + one of
//     "migration N is partially applied; fix and remove row from `_schema_migrations` table"
//     "migration N was previously applied but is missing in the resolved migrations"
//     "migration N was previously applied but has been modified"
//     "while executing migration N: " + database error
//     "while executing migrations: " + database error
// A database error reads "error returned from database: (code: C) message".
Status run_database_migrations(const std::string& path, const std::vector<Migration>& migrations);

}  // namespace tavorin::db_migrations
