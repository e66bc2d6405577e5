#include "workspace_db/workspace_connection.h"

#include <strings.h>

#include "storage/storage_paths.h"

namespace tavorin::workspace_db {
namespace {

// Pragmas that read the schema or check the database, with or without an
// argument, and foreign_keys, which only changes this per-call connection.
constexpr const char* kPragmasAnyArgument[] = {
    "foreign_keys",  "foreign_key_check", "foreign_key_list", "table_info",   "table_xinfo",
    "table_list",    "index_list",        "index_info",       "index_xinfo",  "integrity_check",
    "quick_check",   "collation_list",    "function_list",    "module_list",  "pragma_list",
    "database_list", "compile_options",
};
// Pragmas that may be read but not set (setting them would rewrite the file's
// header or change how it is stored).
constexpr const char* kPragmasReadOnly[] = {
    "user_version", "application_id", "schema_version", "data_version",
    "page_count",   "page_size",      "freelist_count", "encoding",
};

template <size_t N>
bool listed(const char* name, const char* const (&names)[N]) {
  for (const char* n : names)
    if (strcasecmp(name, n) == 0) return true;
  return false;
}

// arg1 is the pragma name without its schema prefix, as written; arg2 its
// argument or null. The same check covers the pragma_NAME(...) table functions.
bool pragma_allowed(const char* name, const char* argument) {
  if (!name) return false;
  if (listed(name, kPragmasAnyArgument)) return true;
  return argument == nullptr && listed(name, kPragmasReadOnly);
}

int authorize(void* user, int action, const char* arg1, const char* arg2, const char*, const char*) {
  auto deny = [&] {
    static_cast<WorkspaceConnection::State*>(user)->refused = true;
    return SQLITE_DENY;
  };
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return deny();
    case SQLITE_PRAGMA:
      return pragma_allowed(arg1, arg2) ? SQLITE_OK : deny();
    case SQLITE_FUNCTION:
      if (arg2 && (strcasecmp(arg2, "load_extension") == 0 || strcasecmp(arg2, "fts3_tokenizer") == 0))
        return deny();
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

int check_deadline(void* user) {
  auto* state = static_cast<WorkspaceConnection::State*>(user);
  if (std::chrono::steady_clock::now() < state->deadline) return 0;
  state->timed_out = true;
  return 1;
}

// How many virtual machine steps pass between two looks at the clock.
constexpr int kProgressSteps = 1000;

Status harden(sqlite3* db, WorkspaceConnection::State* refused) {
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
    : db_(other.db_), state_(other.state_) {
  other.db_ = nullptr;
  other.state_ = nullptr;
}

WorkspaceConnection::~WorkspaceConnection() {
  if (db_) sqlite3_close_v2(db_);
  delete state_;
}

void WorkspaceConnection::lift_time_limit() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

Result<WorkspaceConnection> WorkspaceConnection::open(const std::string& path, std::chrono::milliseconds time_limit) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  WorkspaceConnection connection(db, new State{false, false, std::chrono::steady_clock::now() + time_limit});
  if (rc != SQLITE_OK)
    return fail(std::string("Could not open workspace database: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  if (auto hardened = harden(db, connection.state_); !hardened)
    return fail("Could not open workspace database: " + hardened.error());
  sqlite3_progress_handler(db, kProgressSteps, &check_deadline, connection.state_);
  return connection;
}

Result<WorkspaceConnection> open_workspace_database() {
  TAVORIN_TRY(auto paths, storage::current_storage_paths());
  return WorkspaceConnection::open(paths.workspace_db_path);
}

}  // namespace tavorin::workspace_db
