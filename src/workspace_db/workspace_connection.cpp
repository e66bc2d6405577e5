#include "workspace_db/workspace_connection.h"

#include <strings.h>

#include "storage/storage_paths.h"

namespace tavorin::workspace_db {
namespace {

int authorize(void* user, int action, const char* arg1, const char* arg2, const char*, const char*) {
  auto deny = [&] {
    *static_cast<bool*>(user) = true;
    return SQLITE_DENY;
  };
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return deny();
    case SQLITE_PRAGMA:
      // arg1 is the pragma name without its schema prefix, as written.
      if (arg1 && (strcasecmp(arg1, "writable_schema") == 0 || strcasecmp(arg1, "journal_mode") == 0)) return deny();
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (arg2 && (strcasecmp(arg2, "load_extension") == 0 || strcasecmp(arg2, "fts3_tokenizer") == 0))
        return deny();
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

Status harden(sqlite3* db, bool* refused) {
  int ignored = 0;
  struct Setting {
    int op;
    int value;
  };
  for (auto [op, value] : {Setting{SQLITE_DBCONFIG_DEFENSIVE, 1}, Setting{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                           Setting{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}, Setting{SQLITE_DBCONFIG_ENABLE_FKEY, 1}})
    if (sqlite3_db_config(db, op, value, &ignored) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  if (sqlite3_set_authorizer(db, &authorize, refused) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  return ok_status();
}

}  // namespace

WorkspaceConnection::WorkspaceConnection(WorkspaceConnection&& other) noexcept
    : db_(other.db_), refused_(other.refused_) {
  other.db_ = nullptr;
  other.refused_ = nullptr;
}

WorkspaceConnection::~WorkspaceConnection() {
  if (db_) sqlite3_close_v2(db_);
  delete refused_;
}

Result<WorkspaceConnection> WorkspaceConnection::open(const std::string& path) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  WorkspaceConnection connection(db, new bool(false));
  if (rc != SQLITE_OK)
    return fail(std::string("Could not open workspace database: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  if (auto hardened = harden(db, connection.refused_); !hardened)
    return fail("Could not open workspace database: " + hardened.error());
  return connection;
}

Result<WorkspaceConnection> open_workspace_database() {
  TAVORIN_TRY(auto paths, storage::current_storage_paths());
  return WorkspaceConnection::open(paths.workspace_db_path);
}

}  // namespace tavorin::workspace_db
