// The runner works on one plain SQLite connection; nothing is gained from a
// pool. Other processes may start on the same file at the same moment (a second
// profile on a shared workspace folder, tools), so every read of the history and
// every migration happens inside a transaction that holds the write lock.
#include "db_migrations/migration_runner.h"

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include "common/private_files.h"
#include "common/sqlite_database.h"
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations {
namespace {

std::string database_error(sqlite3* db) {
  return "error returned from database: (code: " + std::to_string(sqlite3_extended_errcode(db)) + ") " +
         sqlite3_errmsg(db);
}
std::string database_error(const sqlite::Connection& db) { return database_error(db.handle()); }

// The layer answers the bare message; the runner's sentences carry the code.
Status exec(sqlite::Connection& db, const char* sql) {
  if (!db.exec(sql)) return fail(database_error(db));
  return ok_status();
}

Result<sqlite::Statement> prepare(sqlite::Connection& db, const char* sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) return fail(database_error(db));
  return stmt;
}

Status run(sqlite::Connection& db, sqlite::Statement& stmt) {
  if (!stmt.run()) return fail(database_error(db));
  return ok_status();
}

// Long enough for another process starting on the same database to finish a
// migration of a large workspace; a start that still finds the file locked
// after that fails with the database's "database is locked".
constexpr int kBusyTimeoutMs = 30000;

std::string migrations_error(const std::string& cause) { return "while executing migrations: " + cause; }

struct AppliedMigration {
  bool success;
  std::string checksum;
};

Result<std::map<int64_t, AppliedMigration>> read_applied(sqlite::Connection& db) {
  TAVORIN_TRY(auto stmt, prepare(db, "SELECT version, success, checksum FROM _schema_migrations ORDER BY version"));
  std::map<int64_t, AppliedMigration> applied;
  while (true) {
    auto row = stmt.step();
    if (!row) return fail(database_error(db));
    if (!*row) break;
    auto checksum = stmt.column_blob(2);
    applied[stmt.column_int64(0)] = {stmt.column_int64(1) != 0, std::string(checksum.begin(), checksum.end())};
  }
  return applied;
}

constexpr const char* kCreateMigrationsTable =
    "CREATE TABLE IF NOT EXISTS _schema_migrations (\n"
    "    version BIGINT PRIMARY KEY,\n"
    "    description TEXT NOT NULL,\n"
    "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
    "    success BOOLEAN NOT NULL,\n"
    "    checksum BLOB NOT NULL,\n"
    "    execution_time BIGINT NOT NULL\n"
    ")";

// The recorded history against the list, in list order: the first migration
// that is not recorded yet, or nullptr when every one is.
Result<const ResolvedMigration*> first_missing(const std::map<int64_t, AppliedMigration>& applied,
                                               const std::vector<ResolvedMigration>& migrations) {
  // The lowest half-applied version wins; the map is ordered by version.
  for (const auto& [version, row] : applied)
    if (!row.success)
      return fail("migration " + std::to_string(version) + " is partially applied; fix and remove row from `" +
                  kMigrationsTable + "` table");

  std::set<int64_t> known;
  for (const auto& m : migrations) known.insert(m.version);
  for (const auto& [version, row] : applied)
    if (!known.count(version))
      return fail("migration " + std::to_string(version) +
                  " was previously applied but is missing in the resolved migrations");

  for (const auto& m : migrations) {
    auto found = applied.find(m.version);
    if (found == applied.end()) return &m;
    if (found->second.checksum != m.checksum)
      return fail("migration " + std::to_string(m.version) + " was previously applied but has been modified");
  }
  return static_cast<const ResolvedMigration*>(nullptr);
}

// One transaction that reads the history and applies at most one migration,
// taken with BEGIN IMMEDIATE: the write lock comes first, so two processes
// starting on one fresh database never both decide that a migration is missing.
// The later one waits (busy timeout), then finds the history the first one
// left. Answers whether a migration was applied; any failure before COMMIT
// leaves neither its changes nor its row (the transaction rolls back when it is
// dropped uncommitted). The measured time is written after the commit, in a
// statement of its own.
Result<bool> apply_next(sqlite::Connection& db, const std::vector<ResolvedMigration>& migrations) {
  auto in_bookkeeping = [](const std::string& cause) { return fail(migrations_error(cause)); };
  auto started = std::chrono::steady_clock::now();
  auto tx = sqlite::WriteTransaction::begin(db);
  if (!tx) return in_bookkeeping(database_error(db));
  if (auto created = exec(db, kCreateMigrationsTable); !created) return in_bookkeeping(created.error());
  auto applied = read_applied(db);
  if (!applied) return in_bookkeeping(applied.error());
  TAVORIN_TRY(const ResolvedMigration* m, first_missing(*applied, migrations));
  if (!m) {
    if (!tx->commit()) return in_bookkeeping(database_error(db));
    return false;
  }

  if (auto ran = exec(db, m->sql.c_str()); !ran)
    return fail("while executing migration " + std::to_string(m->version) + ": " + ran.error());
  {
    auto insert = prepare(db,
                          "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
                          "VALUES (?1, ?2, TRUE, ?3, -1)");
    if (!insert) return in_bookkeeping(insert.error());
    insert->bind(1, m->version).bind(2, m->description);
    insert->bind_blob(3, std::span(reinterpret_cast<const uint8_t*>(m->checksum.data()), m->checksum.size()));
    if (auto inserted = run(db, *insert); !inserted) return in_bookkeeping(inserted.error());
  }
  if (!tx->commit()) return in_bookkeeping(database_error(db));

  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  auto update = prepare(db, "UPDATE _schema_migrations SET execution_time = ?1 WHERE version = ?2");
  if (!update) return fail(migrations_error(update.error()));
  update->bind(1, static_cast<int64_t>(elapsed.count())).bind(2, m->version);
  if (auto updated = run(db, *update); !updated) return fail(migrations_error(updated.error()));
  return true;
}

Status migrate(sqlite::Connection& db, const std::vector<ResolvedMigration>& migrations) {
  for (;;) {
    TAVORIN_TRY(bool applied, apply_next(db, migrations));
    if (!applied) return ok_status();
  }
}

}  // namespace

std::vector<Migration> workspace_migrations() {
  return {
      {1, "initial_schema", sql::kWorkspace0001InitialSchema},
      {2, "scqa_entries", sql::kWorkspace0002ScqaEntries},
      {3, "documents", sql::kWorkspace0003Documents},
      {4, "actions_execution", sql::kWorkspace0004ActionsExecution},
      {5, "scqa_framework_instances", sql::kWorkspace0005ScqaFrameworkInstances},
      {6, "swot_framework", sql::kWorkspace0006SwotFramework},
      {7, "news_articles", sql::kWorkspace0007NewsArticles},
      {8, "progression", sql::kWorkspace0008Progression},
      {9, "meeting_notes", sql::kWorkspace0009MeetingNotes},
      {10, "sync_metadata", sql::kWorkspace0010SyncMetadata},
  };
}

std::vector<Migration> files_migrations() { return {{1, "file_assets", sql::kFiles0001FileAssets}}; }

// GLib's digest rather than OpenSSL's: every start-up resolves the migrations,
// and the first OpenSSL digest of a process loads its configuration and
// providers, about a megabyte that the idle window would then hold for nothing.
std::string sha384(const std::string& text) {
  g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA384);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[48];
  gsize size = sizeof digest;
  g_checksum_get_digest(checksum, digest, &size);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

Result<std::vector<ResolvedMigration>> resolve_migrations(const std::vector<Migration>& migrations) {
  std::vector<ResolvedMigration> resolved;
  std::set<int64_t> seen;
  for (const auto& m : migrations) {
    if (m.kind != MigrationKind::kUp) continue;
    if (!seen.insert(m.version).second)
      return fail("while resolving migrations: migration " + std::to_string(m.version) + " is listed twice");
    std::string checksum = sha384(m.sql);
    if (checksum.size() != 48) return fail("while resolving migrations: could not compute the SHA-384 checksum");
    resolved.push_back({m.version, m.description, m.sql, std::move(checksum)});
  }
  return resolved;
}

Status run_database_migrations(const std::string& path, const std::vector<Migration>& migrations) {
  std::filesystem::path file(path);
  if (file.has_parent_path())
    if (auto made = create_private_directories(file.parent_path()); !made)
      return fail("Could not create database directory: " + made.error());
  // SQLite would create the file 0644; its journals take the file's mode.
  if (auto made = create_private_file_if_missing(file); !made)
    return fail("Could not connect to database for migrations at " + path +
                ": error communicating with database: " + made.error());

  auto connect_error = [&](const std::string& cause) {
    return fail("Could not connect to database for migrations at " + path + ": " + cause);
  };
  auto opened = sqlite::Connection::open(
      path,
      {.flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
       .busy_timeout_ms = kBusyTimeoutMs,
       .extended_result_codes = true},
      [](sqlite3* db, int rc) {
        return db ? database_error(db) : std::string("error communicating with database: ") + sqlite3_errstr(rc);
      });
  if (!opened) return connect_error(opened.error());
  sqlite::Connection& db = *opened;
  if (auto fk = exec(db, "PRAGMA foreign_keys = ON"); !fk) return connect_error(fk.error());

  auto resolved = resolve_migrations(migrations);
  if (!resolved) return fail("Could not prepare database migrations: " + resolved.error());
  if (auto ran = migrate(db, *resolved); !ran) return fail("Could not run database migrations: " + ran.error());
  return ok_status();
}

}  // namespace tavorin::db_migrations
